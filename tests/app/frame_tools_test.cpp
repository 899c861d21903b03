// SPDX-License-Identifier: MIT
// The frame tools with the real widgets: a 16:9 ratio kept by a mouse drag,
// Trim Borders on a photo padded by ffmpeg (with Snap Frame Inward off and
// on), "No uniform border found", and the saved frames judged by ffmpeg
// against the source region.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QToolButton>

#include <string>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "app_support/app_harness.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"
#include "support/jpeg_judges.h"
#include "support/padded_photo.h"

namespace {

using testsupport::AppHarness;

CDibView* openPath(AppHarness& h, const std::string& path) {
  if (h.app().openFile(path) == nullptr) return nullptr;
  QApplication::processEvents();
  return h.activeView();
}

QString framePane(AppHarness& h) { return h.frame().statusBar()->findChild<QLabel*>("framePane")->text(); }

// Saves the active view's frame and checks it against the region of the source.
void expectSavedRegion(AppHarness& h, const std::string& source, const transform::FrameRect& f,
                       const std::string& name) {
  h.saveAnswers.push_back(QString::fromStdString(h.path(name)));
  h.frame().runCommand(ID_FILE_SAVE_COPY_AS);
  const testsupport::ImagePlanes out = testsupport::judgeWritten(h.path(name));
  ASSERT_EQ(out.width, f.width) << name;
  ASSERT_EQ(out.height, f.height) << name;
  EXPECT_TRUE(testsupport::sameRegion(out, 0, 0, testsupport::judgePlanes(source), f.x, f.y, f.width, f.height))
      << name;
}

TEST(FrameTools, ASixteenToNineDragIsSavedAsDrawn) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "ffmpeg makes the photo";
  AppHarness h;
  const std::string photo = h.path("photo.jpg");
  ASSERT_TRUE(testsupport::makePaddedPhoto(photo, {}));
  h.app().setFrameRatio("16:9"); // before the photo opens: no frame yet to fit
  CDibView* view = openPath(h, photo);
  ASSERT_NE(view, nullptr);
  if (h.app().m_bEndpointSnap) h.frame().runCommand(ID_ENDPOINT_SNAP); // free edges: the ratio can be exact
  EXPECT_EQ(h.frame().findChild<QToolButton*>("frameRatioButton")->text(), "16:9");
  testsupport::dragInView(view, QPoint(20, 20), QPoint(250, 100)); // 231 x 81 asked: the width leads
  const transform::FrameRect f = view->editor().frame();
  EXPECT_EQ(f.x, 16);
  EXPECT_EQ(f.y, 16);
  EXPECT_EQ(f.width * 9, f.height * 16) << f.width << "x" << f.height; // exact: the free edges allow it
  EXPECT_TRUE(framePane(h).endsWith(" 16:9")) << framePane(h).toStdString();
  expectSavedRegion(h, photo, f, "wide.jpg");
  h.app().setFrameRatio("free");
}

TEST(FrameTools, TrimBordersFramesThePictureInsideThePad) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "ffmpeg makes the photo";
  AppHarness h;
  const testsupport::PaddedPhoto padded; // a 320 x 200 picture at 38, 22 on white, 400 x 260
  const std::string photo = h.path("padded.jpg");
  ASSERT_TRUE(testsupport::makePaddedPhoto(photo, padded));
  CDibView* view = openPath(h, photo);
  ASSERT_NE(view, nullptr);
  const int block = view->document()->m_nBlockWidth; // 16 for 4:2:0
  struct Case {
    bool inward;
    const char* name;
  };
  for (const Case& c : {Case{false, "outward.jpg"}, Case{true, "inward.jpg"}}) {
    h.app().setSnapFrameInward(c.inward);
    h.frame().runCommand(ID_TRIM_BORDERS);
    const transform::FrameRect f = view->editor().frame();
    // Left and top on the grid, outward (nothing of the picture cut) or
    // inward (the partial border block dropped); right and bottom at the
    // picture's edge, give or take the encoder's bleed of a pixel.
    const int left = c.inward ? (padded.x + block - 1) / block * block : padded.x / block * block;
    const int top = c.inward ? (padded.y + block - 1) / block * block : padded.y / block * block;
    EXPECT_EQ(f.x, left) << c.name;
    EXPECT_EQ(f.y, top) << c.name;
    EXPECT_NEAR(f.x + f.width, padded.x + padded.width, 1) << c.name;
    EXPECT_NEAR(f.y + f.height, padded.y + padded.height, 1) << c.name;
    expectSavedRegion(h, photo, f, c.name);
  }
  h.app().setSnapFrameInward(false);
}

TEST(FrameTools, APhotoToItsEdgeHasNoBorderToTrim) {
  AppHarness h;
  ASSERT_NE(h.open("ff420_1920x1080_photo.jpg"), nullptr);
  CDibView* view = h.activeView();
  testsupport::defineFrameThroughDialog(view, 320, 240, 64, 64);
  h.frame().runCommand(ID_TRIM_BORDERS);
  EXPECT_EQ(view->editor().frame(), (transform::FrameRect{0, 0, 1920, 1080})); // the whole image
  EXPECT_EQ(h.frame().statusBar()->currentMessage(), "No uniform border found");
}

} // namespace
