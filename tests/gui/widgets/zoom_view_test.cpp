// SPDX-License-Identifier: MIT
// Zoomed views: drags give the frames they give at 1:1, zooming keeps the
// point under the mouse, the grid and the outline at 50%, a frame made at a
// fitted zoom saved, keyboard nudging and the zoom text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "gui/widgets/document_prompts.h"
#include "qt_support/document_harness.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"
#include "transform/drivers.h"

namespace {

using testsupport::DocumentHarness;

// A view 300 x 240 pixels large of a fixture enlarged onto a grey canvas.
// The harness's active view.
CDibView* activeView(DocumentHarness& h) { return qobject_cast<CDibView*>(h.area()->currentSubWindow()->widget()); }

CDibView* openCanvas(DocumentHarness& h, QSize canvas) {
  testsupport::copyFixture("ff420_100x75_q2.jpg", h.path("source.jpg"));
  const std::string path = h.path("canvas.jpg");
  if (transform::cropJpegFile(h.path("source.jpg").c_str(), path.c_str(),
                              {0, 0, int(canvas.width()), int(canvas.height())}, "",
                              transform::WriteOptions{.coding = transform::CodingMethod::Huffman,
                                                      .copyMode = transform::MarkerCopyMode::CopyNone}) != 1 ||
      h.openFile(path) == nullptr)
    return nullptr;
  CDibView* view = activeView(h);
  auto* window = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  window->showNormal(); // a large image alone starts maximized
  window->resize(window->size() - view->viewport()->size() + QSize(300, 240));
  QApplication::processEvents(); // the window lays out its view
  return view;
}

void scrollTo(CDibView* view, int x, int y) {
  view->horizontalScrollBar()->setValue(x);
  view->verticalScrollBar()->setValue(y);
}

// A new view of the active document, 300 x 240 pixels large, at `zoom` and scrolled.
CDibView* newView(DocumentHarness& h, double zoom, QPoint scroll) {
  CDibView* view = h.newWindow(activeView(h)->document());
  auto* window = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  window->showNormal(); // a large image alone starts maximized
  window->resize(window->size() - view->viewport()->size() + QSize(300, 240));
  QApplication::processEvents(); // the window lays out its view before it is scrolled
  view->setZoom(zoom, QPointF(0, 0));
  QApplication::processEvents(); // scroll bars come or go with the zoom
  scrollTo(view, scroll.x(), scroll.y());
  return view;
}

void closeView(CDibView* view) {
  qobject_cast<QMdiSubWindow*>(view->parentWidget())->close();
  testsupport::flushDeletes();
}

TEST(ZoomedView, DragsGiveTheFramesTheMappedDragsGiveAtActualSize) {
  DocumentHarness h;
  CDibView* first = openCanvas(h, QSize(1600, 1200));
  ASSERT_NE(first, nullptr);
  first->zoomToFit();
  const double fitted = first->zoom();
  ASSERT_LT(fitted, 0.25);
  for (bool snap : {true, false}) {
    h.options.m_bEndpointSnap = snap;
    first->document()->setOptions(h.options);
    for (double zoom : {0.25, 0.5, 1.0, 2.0, fitted}) {
      CDibView* zoomed = newView(h, zoom, QPoint(37, 23)); // scrolled where the content allows
      const QPoint from(41, 29), to(213, 151);
      const QPoint a = zoomed->imagePoint(from), b = zoomed->imagePoint(to);
      testsupport::dragInView(zoomed, from, to);
      const transform::FrameRect frame = zoomed->editor().frame();
      const QString text = h.frameText();
      closeView(zoomed);

      CDibView* actual = newView(h, 1.0, QPoint(std::max(0, a.x() - 10), std::max(0, a.y() - 10)));
      const QPoint scroll(actual->horizontalScrollBar()->value(), actual->verticalScrollBar()->value());
      testsupport::dragInView(actual, a - scroll, b - scroll);
      EXPECT_EQ(actual->editor().frame(), frame) << zoom << (snap ? " snap" : "");
      EXPECT_EQ(h.frameText(), text) << zoom;
      closeView(actual);
    }
  }
}

TEST(ZoomedView, ZoomingKeepsTheImagePointUnderTheMouse) {
  DocumentHarness h;
  CDibView* view = openCanvas(h, QSize(1600, 1200));
  ASSERT_NE(view, nullptr);
  scrollTo(view, 500, 400);
  const QPointF mouse(120.5, 90.5);
  auto imageAt = [view](QPointF p) {
    const gui::ViewTransform t = view->transform();
    return QPointF((p.x() + t.scrollX) / t.zoom, (p.y() + t.scrollY) / t.zoom);
  };
  const QPointF target = imageAt(mouse);
  for (int step = 0; step < 4; ++step) { // in with the wheel, then out with it
    const int delta = step < 2 ? 120 : -120;
    QWheelEvent wheel(mouse, view->viewport()->mapToGlobal(mouse), {}, {0, delta}, Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    const gui::ViewTransform t = view->transform();
    const QPointF screen(target.x() * t.zoom - t.scrollX, target.y() * t.zoom - t.scrollY);
    EXPECT_NEAR(screen.x(), mouse.x(), 1.0) << t.zoom;
    EXPECT_NEAR(screen.y(), mouse.y(), 1.0) << t.zoom;
  }
  EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
  view->zoomOut();
  EXPECT_EQ(h.zoomText(), "71%");
  view->zoomActual();
  EXPECT_EQ(h.zoomText(), "100%");
}

TEST(ZoomedView, GridAndOutlineAtHalfSize) {
  DocumentHarness h;
  CDibView* view = openCanvas(h, QSize(400, 300));
  ASSERT_NE(view, nullptr);
  testsupport::defineFrameThroughDialog(view, 48, 32, 32, 16);
  h.options.m_bBlockGrid = 1;
  view->document()->setOptions(h.options);
  view->setZoom(0.5, QPointF(0, 0));
  QImage shown = testsupport::paintedView(view);
  const QRgb grid = qRgb(85, 85, 85);
  std::vector<int> columns;
  for (int x = 0; x < 100; ++x)
    if (shown.pixel(x, 100) == grid && shown.pixel(x, 140) == grid) columns.push_back(x);
  EXPECT_EQ(columns, (std::vector<int>{8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96}));
  // The outline on the screen pixels of the frame's edges: 16..39 across, 8..23 down.
  auto blackOrWhite = [](QRgb c) { return c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255); };
  for (int x = 17; x <= 38; ++x) {
    EXPECT_TRUE(blackOrWhite(shown.pixel(x, 8))) << x;
    EXPECT_TRUE(blackOrWhite(shown.pixel(x, 23))) << x;
  }
  for (int y = 9; y <= 22; ++y) {
    EXPECT_TRUE(blackOrWhite(shown.pixel(16, y))) << y;
    EXPECT_TRUE(blackOrWhite(shown.pixel(39, y))) << y;
  }
  // At 1/8 the 16-pixel grid would be 2 screen pixels apart: no lines.
  view->setZoom(0.125, QPointF(0, 0));
  shown = testsupport::paintedView(view);
  int gridPixels = 0;
  for (int y = 0; y < 37; ++y)
    for (int x = 0; x < 50; ++x) gridPixels += shown.pixel(x, y) == grid;
  EXPECT_EQ(gridPixels, 0);
}

TEST(ZoomedView, AFrameMadeAtAFittedZoomSavesTheSourceRegion) {
  DocumentHarness h;
  ASSERT_NE(h.open("ff420_227x149_q31.jpg"), nullptr);
  CDibView* view = activeView(h);
  auto* window = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  window->showNormal(); // a large image alone starts maximized
  window->resize(window->size() - view->viewport()->size() + QSize(120, 100));
  view->zoomToFit();
  ASSERT_LT(view->zoom(), 0.6);
  testsupport::dragInView(view, QPoint(10, 10), QPoint(60, 40)); // image (19, 19) to (114, 76)
  const CDibDoc* doc = view->document();
  ASSERT_EQ(doc->m_frame.x, 16);
  ASSERT_EQ(doc->m_frame.y, 16);
  ASSERT_TRUE(gui::saveFrameTo(view, view->document(), h.path("fitted.jpg")));
  const testsupport::ImagePlanes saved = testsupport::judgeWritten(h.path("fitted.jpg"));
  ASSERT_EQ(saved.width, doc->m_frame.width);
  ASSERT_EQ(saved.height, doc->m_frame.height);
  EXPECT_TRUE(testsupport::sameRegion(saved, 0, 0, testsupport::judgePlanes(h.path("ff420_227x149_q31.jpg")), 16, 16,
                                      saved.width, saved.height));
}

TEST(ZoomedView, ArrowKeysNudgeTheFrameByBlocks) {
  DocumentHarness h;
  CDibView* view = openCanvas(h, QSize(100, 80));
  ASSERT_NE(view, nullptr);
  testsupport::defineFrameThroughDialog(view, 32, 32, 16, 16);
  view->setFocus();
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* frame;
  } presses[] = {
      {Qt::Key_Right, {}, " 32x32+32+16"},
      {Qt::Key_Right, {}, " 32x32+48+16"},
      {Qt::Key_Right, {}, " 32x32+64+16"},
      {Qt::Key_Right, {}, " 32x32+64+16"}, // 80 would leave the image
      {Qt::Key_Down, {}, " 32x32+64+32"},
      {Qt::Key_Up, {}, " 32x32+64+16"},
      {Qt::Key_Left, Qt::ShiftModifier, " 16x32+64+16"}, // shrinks at the right edge
      {Qt::Key_Left, Qt::ShiftModifier, " 16x32+64+16"}, // keeps its first block
      {Qt::Key_Right, Qt::ShiftModifier, " 32x32+64+16"},
      {Qt::Key_Right, Qt::ShiftModifier, " 36x32+64+16"}, // up to the image's last column
      {Qt::Key_Down, Qt::ShiftModifier, " 36x48+64+16"},
  };
  for (const auto& p : presses) {
    QTest::keyClick(view, Qt::Key(p.key), p.modifiers);
    EXPECT_EQ(h.frameText().toStdString(), p.frame);
  }
}

} // namespace
