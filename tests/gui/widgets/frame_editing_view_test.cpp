// SPDX-License-Identifier: MIT
// Frame editing through the view with real mouse events, the view scrolled:
// new-frame drags with and without Endpoint Snap, hover cursors, edge
// drags, Move Frame from the context menu, and a dragged frame saved.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/widgets/dib_doc.h"
#include "gui/frame_ratio.h"
#include "gui/widgets/dib_view.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"
#include "platform/message_box.h"
#include "transform/drivers.h"

namespace {

using testsupport::AppHarness;

// A view of `fixture` (or of a grey canvas of `canvas` size made from it)
// 150 x 120 pixels large, scrolled to `scroll`.
CDibView* openScrolled(AppHarness& h, const std::string& fixture, QSize canvas, QPoint scroll) {
  testsupport::copyFixture(fixture, h.path("source.jpg"));
  std::string path = h.path("source.jpg");
  if (!canvas.isEmpty()) {
    path = h.path("canvas.jpg");
    if (transform::cropJpegFile(h.path("source.jpg").c_str(), path.c_str(),
                                {0, 0, int(canvas.width()), int(canvas.height())}, "",
                                transform::WriteOptions{.coding = transform::CodingMethod::Huffman,
                                                        .copyMode = transform::MarkerCopyMode::None}) != 1)
      return nullptr;
  }
  if (h.app().openFile(QString::fromStdString(path)) == nullptr) return nullptr;
  CDibView* view = h.activeView();
  auto* window = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  window->showNormal(); // a large image alone starts maximized
  window->resize(window->size() - view->viewport()->size() + QSize(150, 120));
  QApplication::processEvents(); // the window lays out its view before it is scrolled
  view->horizontalScrollBar()->setValue(scroll.x());
  view->verticalScrollBar()->setValue(scroll.y());
  testsupport::paintedView(view);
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

std::string documentFrame(CDibView* view) {
  const CDibDoc* d = view->document();
  return std::to_string(d->m_frame.width) + "x" + std::to_string(d->m_frame.height) + "+" +
         std::to_string(d->m_frame.x) + "+" + std::to_string(d->m_frame.y);
}

TEST(FrameEditingView, NewFrameDragsWithAndWithoutEndpointSnap) {
  AppHarness h;
  CDibView* view = openScrolled(h, "ff420_100x75_q2.jpg", QSize(400, 300), QPoint(20, 10));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->horizontalScrollBar()->value(), 20);
  drag(view, {37, 21}, {70, 40});
  EXPECT_EQ(h.frame().framePaneText(), " 48x32+32+16");
  EXPECT_EQ(documentFrame(view), "48x32+32+16");
  EXPECT_EQ(view->editor().dragState(), gui::DragIdle);

  h.frame().runCommand(ID_ENDPOINT_SNAP); // off
  drag(view, {101, 69}, {134, 88});       // away from the frame's grab zones: a new frame
  EXPECT_EQ(h.frame().framePaneText(), " 39x25+96+64");
  EXPECT_EQ(documentFrame(view), "39x25+96+64");
}

// A new frame is the rectangle between press and pointer, whichever way it is dragged.
TEST(FrameEditingView, NewFramesDrawnInEachDirection) {
  AppHarness h;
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
    AppHarness h;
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
  AppHarness h;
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
  h.frame().runCommand(ID_DEFINE_FRAME);
  EXPECT_EQ(shown.join(" ").toStdString(), "48 32 32 16");
  EXPECT_EQ(documentFrame(view), "48x32+32+16");
}

// Undo and Redo take back and do again a drag, a Define Frame and a turn,
// the Edit menu naming each.
TEST(FrameEditingView, UndoAndRedoOfADragADefineFrameAndATurn) {
  AppHarness h;
  CDibView* view = openScrolled(h, "ff420_100x75_q2.jpg", QSize(400, 300), QPoint(20, 10));
  ASSERT_NE(view, nullptr);
  QAction* undo = h.frame().action(ID_EDIT_UNDO);
  QAction* redo = h.frame().action(ID_EDIT_REDO);
  EXPECT_FALSE(undo->isEnabled());
  drag(view, {37, 21}, {70, 40});
  testsupport::defineFrameThroughDialog(view, 64, 48, 96, 80);
  h.frame().runCommand(ID_ROTATE_RIGHT);
  CDibDoc* doc = view->document();
  ASSERT_EQ(doc->orientation(), transform::TransformRot90);
  const std::string turned = documentFrame(view);
  const struct {
    int command;
    std::string frame, undoText, redoText;
    transform::Orientation orientation;
  } steps[] = {
      {ID_EDIT_UNDO, "64x48+96+80", "&Undo Define Frame", "&Redo Rotate Right", transform::TransformNone},
      {ID_EDIT_UNDO, "48x32+32+16", "&Undo New Frame", "&Redo Define Frame", transform::TransformNone},
      {ID_EDIT_UNDO, "400x300+0+0", "&Undo", "&Redo New Frame", transform::TransformNone},
      {ID_EDIT_REDO, "48x32+32+16", "&Undo New Frame", "&Redo Define Frame", transform::TransformNone},
      {ID_EDIT_REDO, "64x48+96+80", "&Undo Define Frame", "&Redo Rotate Right", transform::TransformNone},
      {ID_EDIT_REDO, turned, "&Undo Rotate Right", "&Redo", transform::TransformRot90},
  };
  EXPECT_EQ(undo->text(), "&Undo Rotate Right");
  for (const auto& s : steps) {
    h.frame().runCommand(s.command);
    EXPECT_EQ(documentFrame(view), s.frame) << s.undoText;
    EXPECT_EQ(doc->orientation(), s.orientation) << s.undoText;
    EXPECT_EQ(undo->text().toStdString(), s.undoText);
    EXPECT_EQ(redo->text().toStdString(), s.redoText);
    EXPECT_EQ(h.frame().framePaneText().toStdString(), " " + s.frame);
  }
  // Undo is ready for its shortcut right after a drag, with no menu shown.
  drag(view, {37, 21}, {70, 40});
  ASSERT_TRUE(undo->isEnabled());
  undo->trigger();
  EXPECT_EQ(documentFrame(view), turned);
}

// Choosing a ratio fits the frame on screen to it: exact where the grid allows.
TEST(FrameEditingView, ChoosingARatioFitsTheDrawnFrame) {
  AppHarness h;
  CDibView* view = openScrolled(h, "ff420_100x75_q2.jpg", QSize(400, 300), QPoint(0, 0));
  ASSERT_NE(view, nullptr);
  const struct {
    bool snap;
    const char* key;
  } cases[] = {{true, "3:2"}, {false, "3:2"}, {true, "1:1"}, {false, "16:9"}};
  for (const auto& c : cases) {
    if ((h.app().m_bEndpointSnap != 0) != c.snap) h.frame().runCommand(ID_ENDPOINT_SNAP);
    h.app().setFrameRatio("free");
    view->placeFrame({32, 16, 160, 160});
    h.app().setFrameRatio(c.key);
    const CDibDoc* d = view->document();
    const gui::FrameRatio r = *gui::parseRatio(c.key);
    EXPECT_EQ(int64_t{d->m_frame.width} * r.height, int64_t{d->m_frame.height} * r.width)
        << c.key << " snap " << c.snap << ": " << documentFrame(view);
    EXPECT_EQ(d->m_frame.x % 16, 0);
    EXPECT_EQ(d->m_frame.y % 16, 0);
    if (c.snap) {
      EXPECT_EQ(d->m_frame.width % 16, 0) << documentFrame(view);
      EXPECT_EQ(d->m_frame.height % 16, 0) << documentFrame(view);
    }
    EXPECT_EQ(h.frame().framePaneText().toStdString().find('~'), std::string::npos) << c.key;
  }
  h.app().setFrameRatio("free");
}

// A folder of five photos one after another in natural name order, the
// frame kept and saved from each; an unsaved frame is asked about first.
TEST(FrameEditingView, NextPhotoThroughAFolderWithKeepFrame) {
  AppHarness h;
  testsupport::copyFixture("ff420_100x75_q2.jpg", h.path("source.jpg"));
  ASSERT_EQ(::mkdir(h.path("photos").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(h.path("frames").c_str(), 0700), 0);
  // Written out of order; each of its own width tells which is shown.
  const std::pair<const char*, int> photos[] = {{"p10", 64}, {"p2", 96}, {"p20", 48}, {"p1", 100}, {"p3", 80}};
  for (const auto& [name, width] : photos)
    ASSERT_EQ(
        transform::cropJpegFile(h.path("source.jpg").c_str(), h.path(std::string("photos/") + name + ".jpg").c_str(),
                                {0, 0, width, 75}, "", transform::WriteOptions{}),
        1);
  ASSERT_NE(h.app().openFile(QString::fromStdString(h.path("photos/p1.jpg"))), nullptr);
  CDibView* view = h.activeView();
  h.frame().runCommand(ID_KEEP_FRAME);
  ASSERT_TRUE(h.frame().action(ID_KEEP_FRAME)->isChecked());
  testsupport::defineFrameThroughDialog(view, 32, 32, 16, 16);

  // Unsaved: the question comes first, and No stays with this photo.
  h.messages.answers().push_back(platform::MessageAnswer::No);
  h.frame().runCommand(ID_NEXT_PHOTO);
  ASSERT_EQ(h.messages.shown().size(), 1u);
  EXPECT_EQ(view->document()->m_nImageWidth, 100);

  h.saveAnswers.push_back(QString::fromStdString(h.path("frames/first.jpg")));
  const std::pair<const char*, int> order[] = {{"p1", 100}, {"p2", 96}, {"p3", 80}, {"p10", 64}, {"p20", 48}};
  for (const auto& [name, width] : order) {
    const std::string photo = h.path(std::string("photos/") + name + ".jpg");
    EXPECT_EQ(view->document()->filePath().toStdString(), photo);
    EXPECT_EQ(view->document()->m_nImageWidth, width);
    EXPECT_EQ(documentFrame(view), "32x32+16+16") << name;
    h.frame().runCommand(ID_FILE_SAVE_FRAME); // the first through the dialog, then in its folder
    const std::string saved =
        name == std::string("p1") ? h.path("frames/first.jpg") : h.path(std::string("frames/") + name + "_32x32.jpg");
    const testsupport::ImagePlanes frame = testsupport::judgeWritten(saved);
    EXPECT_TRUE(testsupport::sameRegion(frame, 0, 0, testsupport::judgePlanes(photo), 16, 16, 32, 32)) << name;
    h.frame().runCommand(ID_NEXT_PHOTO);
  }
  EXPECT_EQ(h.frame().statusBar()->currentMessage(), "No photo after this one in its folder");
  EXPECT_EQ(view->document()->m_nImageWidth, 48);
  h.frame().runCommand(ID_PREVIOUS_PHOTO);
  EXPECT_EQ(view->document()->m_nImageWidth, 64);
  EXPECT_EQ(h.messages.shown().size(), 1u); // saved frames ask nothing
}

TEST(FrameEditingView, HoverCursorsAndEdgeDrags) {
  AppHarness h;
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
  EXPECT_EQ(h.frame().framePaneText(), " 16x32+64+16");
  // The bottom-right corner, snapped to the end of its block.
  drag(view, {79, 47}, {90, 70});
  EXPECT_EQ(h.frame().framePaneText(), " 32x64+64+16");
  EXPECT_EQ(documentFrame(view), "32x64+64+16");
}

TEST(FrameEditingView, ArrowKeysActWhileThePointerRestsOnAnEdge) {
  AppHarness h;
  CDibView* view = openScrolled(h, "ff420_100x75_q2.jpg", QSize(400, 300), QPoint(20, 10));
  ASSERT_NE(view, nullptr);
  drag(view, {37, 21}, {70, 40});                       // 48x32+32+16
  QTest::mouseMove(view->viewport(), at(view, 32, 30)); // resting on the left edge
  ASSERT_EQ(view->viewport()->cursor().shape(), Qt::SizeHorCursor);
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(h.frame().framePaneText(), " 48x32+48+16");
  EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor); // the edge moved away from the pointer
  QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(h.frame().framePaneText(), " 48x48+48+16");
  EXPECT_EQ(documentFrame(view), "48x48+48+16");
  // Hovering resumes with the next move.
  QTest::mouseMove(view->viewport(), at(view, 48, 30));
  EXPECT_EQ(view->viewport()->cursor().shape(), Qt::SizeHorCursor);
}

TEST(FrameEditingView, MoveFrameFromTheContextMenu) {
  AppHarness h;
  CDibView* view = openScrolled(h, "ff420_100x75_q2.jpg", QSize(400, 300), QPoint(260, 190));
  ASSERT_NE(view, nullptr);
  testsupport::defineFrameThroughDialog(view, 48, 32, 0, 0);
  QTimer::singleShot(50, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(texts.join("|"), "&Move Frame|&Define Frame|-|&Save Frame As...");
    menu->actions().front()->trigger();
    menu->close();
  });
  QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at(view, 300, 250));
  EXPECT_EQ(view->editor().dragState(), gui::DragMovePending);
  QTest::mouseMove(view->viewport(), at(view, 395, 295)); // pushed back inside the image
  QTest::mouseMove(view->viewport(), at(view, 394, 295));
  EXPECT_EQ(h.frame().framePaneText(), " 48x32+352+256");
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(view, 394, 295));
  EXPECT_EQ(view->editor().dragState(), gui::DragIdle);
  EXPECT_EQ(documentFrame(view), "48x32+352+256");
}

TEST(FrameEditingView, ADraggedFrameSavesTheSourceRegion) {
  AppHarness h;
  h.app().OptimizeCoding = int(transform::CodingMethod::Optimized);
  CDibView* view = openScrolled(h, "ff420_100x75_q2.jpg", QSize(), QPoint(0, 0));
  ASSERT_NE(view, nullptr);
  drag(view, {37, 21}, {70, 40});
  ASSERT_EQ(documentFrame(view), "48x32+32+16");
  h.saveAnswers.push_back(QString::fromStdString(h.path("dragged.jpg")));
  h.frame().runCommand(ID_FILE_SAVE_COPY_AS);
  const testsupport::ImagePlanes saved = testsupport::judgeWritten(h.path("dragged.jpg"));
  ASSERT_EQ(saved.width, 48);
  ASSERT_EQ(saved.height, 32);
  EXPECT_TRUE(testsupport::sameRegion(saved, 0, 0, testsupport::judgePlanes(h.path("source.jpg")), 32, 16, 48, 32));

  // Save Frame writes the next free name in that folder without a dialog.
  for (const char* name : {"source_48x32.jpg", "source_48x32-2.jpg"}) {
    h.frame().runCommand(ID_FILE_SAVE_FRAME);
    EXPECT_EQ(h.frame().statusBar()->currentMessage().toStdString(), std::string("Frame saved as ") + name);
    const testsupport::ImagePlanes quick = testsupport::judgeWritten(h.path(name));
    EXPECT_TRUE(testsupport::sameRegion(quick, 0, 0, saved, 0, 0, 48, 32)) << name;
  }
  EXPECT_TRUE(h.saveAnswers.empty()); // no dialog asked
}

} // namespace
