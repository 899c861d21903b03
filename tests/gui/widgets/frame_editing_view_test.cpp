// SPDX-License-Identifier: MIT
// Frame editing through the view with real mouse events, the view scrolled:
// new-frame drags with and without Endpoint Snap and in each direction,
// grab zones at any zoom, hover cursors, edge drags, Move Frame, Define
// Frame from the frame on screen, and a dragged frame saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "gui/widgets/document_prompts.h"
#include "qt_support/document_harness.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"
#include "transform/drivers.h"

namespace {

using testsupport::DocumentHarness;

// A view of `fixture` (or of a grey canvas of `canvas` size made from it)
// 150 x 120 pixels large, scrolled to `scroll`.
CDibView* openScrolled(DocumentHarness& h, const std::string& fixture, QSize canvas, QPoint scroll) {
  testsupport::copyFixture(fixture, h.path("source.jpg"));
  std::string path = h.path("source.jpg");
  if (!canvas.isEmpty()) {
    path = h.path("canvas.jpg");
    if (transform::cropJpegFile(h.path("source.jpg").c_str(), path.c_str(),
                                {0, 0, int(canvas.width()), int(canvas.height())}, "",
                                transform::WriteOptions{.coding = transform::CodingMethod::Huffman,
                                                        .copyMode = transform::MarkerCopyMode::CopyNone}) != 1)
      return nullptr;
  }
  if (h.openFile(path) == nullptr) return nullptr;
  CDibView* view = qobject_cast<CDibView*>(h.area()->currentSubWindow()->widget());
  testsupport::showViewScrolled(view, QSize(150, 120), scroll);
  return view;
}

// The viewport position of an image point.
QPoint at(CDibView* view, int x, int y) {
  return {x - view->horizontalScrollBar()->value(), y - view->verticalScrollBar()->value()};
}

// A drag between two image points.
void drag(CDibView* view, QPoint from, QPoint to) {
  testsupport::dragInView(view, at(view, from.x(), from.y()), at(view, to.x(), to.y()));
}

using testsupport::documentFrame;

TEST(FrameEditingView, NewFrameDragsWithAndWithoutEndpointSnap) {
  DocumentHarness h;
  CDibView* view = openScrolled(h, "ff420_100x75_q2.jpg", QSize(400, 300), QPoint(20, 10));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->horizontalScrollBar()->value(), 20);
  drag(view, {37, 21}, {70, 40});
  EXPECT_EQ(h.frameText(), " 48x32+32+16");
  EXPECT_EQ(documentFrame(view), "48x32+32+16");
  EXPECT_EQ(view->editor().dragState(), gui::DragIdle);

  h.options.m_bEndpointSnap = 0;
  view->document()->setOptions(h.options);
  drag(view, {101, 69}, {134, 88}); // away from the frame's grab zones: a new frame
  EXPECT_EQ(h.frameText(), " 39x25+96+64");
  EXPECT_EQ(documentFrame(view), "39x25+96+64");
}

// A new frame is the rectangle between press and pointer, whichever way it is dragged.
TEST(FrameEditingView, NewFramesDrawnInEachDirection) {
  DocumentHarness h;
  CDibView* view = openScrolled(h, "ff420_100x75_q2.jpg", QSize(400, 300), QPoint(20, 10));
  ASSERT_NE(view, nullptr);
  const std::pair<QPoint, QPoint> drags[] = {
      {{37, 21}, {70, 40}}, // down and right
      {{70, 40}, {37, 21}}, // up and left
      {{70, 21}, {37, 40}}, // down and left
      {{37, 40}, {70, 21}}, // up and right
  };
  for (const auto& [from, to] : drags) {
    drag(view, {140, 100}, {160, 110}); // another frame first
    drag(view, from, to);
    EXPECT_EQ(documentFrame(view), "48x32+32+16") << from.x() << "," << from.y() << " to " << to.x() << "," << to.y();
  }
}

// The grab zone is a few logical pixels at every zoom: a corner is taken
// four screen pixels inside it at 1:1 and at 25%; a press level with an
// edge but far from the frame draws a new frame.
TEST(FrameEditingView, CornersAreTakenFourPixelsInsideAtAnyZoom) {
  for (const double zoom : {1.0, 0.25}) {
    DocumentHarness h;
    CDibView* view = openScrolled(h, "ff420_100x75_q2.jpg", QSize(400, 300), QPoint(0, 0));
    ASSERT_NE(view, nullptr);
    view->setZoom(zoom, QPointF(0, 0));
    view->horizontalScrollBar()->setValue(150);
    view->verticalScrollBar()->setValue(100);
    view->placeFrame({64, 64, 192, 128}); // bottom-right corner at (255, 191)
    const gui::ViewTransform t = view->transform();
    const QPoint corner(t.lastScreenX(255), t.lastScreenY(191));
    testsupport::dragInView(view, corner - QPoint(4, 4), QPoint(t.firstScreenX(270), t.firstScreenY(205)));
    EXPECT_EQ(documentFrame(view), "208x144+64+64") << zoom;
    if (zoom < 1) { // the whole image in view: a press level with the top edge, far right of the frame
      testsupport::dragInView(view, QPoint(t.firstScreenX(380), t.firstScreenY(64)),
                              QPoint(t.firstScreenX(392), t.firstScreenY(120)));
      EXPECT_EQ(documentFrame(view), "32x64+368+64");
    }
  }
}

// Define Frame opens with the frame on screen; OK unchanged keeps it.
TEST(FrameEditingView, DefineFrameOpensWithTheCurrentFrame) {
  DocumentHarness h;
  CDibView* view = openScrolled(h, "ff420_100x75_q2.jpg", QSize(400, 300), QPoint(20, 10));
  ASSERT_NE(view, nullptr);
  drag(view, {37, 21}, {70, 40});
  QStringList shown;
  testsupport::whenModal([&shown](QWidget* dialog) {
    for (const char* name : {"width", "height", "xOffset", "yOffset"})
      shown << dialog->findChild<QLineEdit*>(name)->text();
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
  });
  view->defineFrame();
  EXPECT_EQ(shown.join(" ").toStdString(), "48 32 32 16");
  EXPECT_EQ(documentFrame(view), "48x32+32+16");
}

TEST(FrameEditingView, HoverCursorsAndEdgeDrags) {
  DocumentHarness h;
  CDibView* view = openScrolled(h, "ff420_100x75_q2.jpg", QSize(400, 300), QPoint(20, 10));
  ASSERT_NE(view, nullptr);
  drag(view, {37, 21}, {70, 40}); // 48x32+32+16: right edge 79, bottom edge 47
  const struct {
    QPoint p;
    Qt::CursorShape shape;
  } hovers[] = {
      {{31, 30}, Qt::SizeHorCursor},   {{33, 30}, Qt::SizeHorCursor},   {{32, 16}, Qt::SizeFDiagCursor},
      {{79, 16}, Qt::SizeBDiagCursor}, {{79, 47}, Qt::SizeFDiagCursor}, {{32, 47}, Qt::SizeBDiagCursor},
      {{60, 47}, Qt::SizeVerCursor},   {{150, 16}, Qt::ArrowCursor},    {{60, 60}, Qt::ArrowCursor},
      {{27, 30}, Qt::SizeHorCursor},   {{25, 30}, Qt::ArrowCursor},     {{36, 20}, Qt::SizeFDiagCursor},
  };
  for (const auto& c : hovers) {
    QTest::mouseMove(view->viewport(), at(view, c.p.x(), c.p.y()));
    EXPECT_EQ(view->viewport()->cursor().shape(), c.shape) << c.p.x() << "," << c.p.y();
  }
  // The left edge dragged past the right edge stops at its block.
  drag(view, {32, 30}, {100, 30});
  EXPECT_EQ(h.frameText(), " 16x32+64+16");
  // The bottom-right corner, snapped to the end of its block.
  drag(view, {79, 47}, {90, 70});
  EXPECT_EQ(h.frameText(), " 32x64+64+16");
  EXPECT_EQ(documentFrame(view), "32x64+64+16");
}

TEST(FrameEditingView, ArrowKeysActWhileThePointerRestsOnAnEdge) {
  DocumentHarness h;
  CDibView* view = openScrolled(h, "ff420_100x75_q2.jpg", QSize(400, 300), QPoint(20, 10));
  ASSERT_NE(view, nullptr);
  drag(view, {37, 21}, {70, 40});                       // 48x32+32+16
  QTest::mouseMove(view->viewport(), at(view, 32, 30)); // resting on the left edge
  ASSERT_EQ(view->viewport()->cursor().shape(), Qt::SizeHorCursor);
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(h.frameText(), " 48x32+48+16");
  EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor); // the edge moved away from the pointer
  QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(h.frameText(), " 48x48+48+16");
  EXPECT_EQ(documentFrame(view), "48x48+48+16");
  // Hovering resumes with the next move.
  QTest::mouseMove(view->viewport(), at(view, 48, 30));
  EXPECT_EQ(view->viewport()->cursor().shape(), Qt::SizeHorCursor);
}

TEST(FrameEditingView, MoveFrameFollowsThePointerInsideTheImage) {
  DocumentHarness h;
  CDibView* view = openScrolled(h, "ff420_100x75_q2.jpg", QSize(400, 300), QPoint(260, 190));
  ASSERT_NE(view, nullptr);
  testsupport::defineFrameThroughDialog(view, 48, 32, 0, 0);
  QPoint menuAt;
  QObject::connect(view, &CDibView::contextMenuRequested, [&menuAt](const QPoint& p) { menuAt = p; });
  QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at(view, 300, 250));
  EXPECT_EQ(menuAt, view->viewport()->mapToGlobal(at(view, 300, 250))); // the program's context menu goes there
  view->moveFrame();                                                    // "Move Frame" chosen in it
  EXPECT_EQ(view->editor().dragState(), gui::DragMovePending);
  QTest::mouseMove(view->viewport(), at(view, 395, 295)); // pushed back inside the image
  QTest::mouseMove(view->viewport(), at(view, 394, 295));
  EXPECT_EQ(h.frameText(), " 48x32+352+256");
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(view, 394, 295));
  EXPECT_EQ(view->editor().dragState(), gui::DragIdle);
  EXPECT_EQ(documentFrame(view), "48x32+352+256");
}

TEST(FrameEditingView, ADraggedFrameSavesTheSourceRegion) {
  DocumentHarness h;
  h.options.write.coding = transform::CodingMethod::Optimized;
  CDibView* view = openScrolled(h, "ff420_100x75_q2.jpg", QSize(), QPoint(0, 0));
  ASSERT_NE(view, nullptr);
  drag(view, {37, 21}, {70, 40});
  ASSERT_EQ(documentFrame(view), "48x32+32+16");
  ASSERT_TRUE(gui::saveFrameTo(view, view->document(), h.path("dragged.jpg")));
  const testsupport::ImagePlanes saved = testsupport::judgeWritten(h.path("dragged.jpg"));
  ASSERT_EQ(saved.width, 48);
  ASSERT_EQ(saved.height, 32);
  EXPECT_TRUE(testsupport::sameRegion(saved, 0, 0, testsupport::judgePlanes(h.path("source.jpg")), 32, 16, 48, 32));
}

} // namespace
