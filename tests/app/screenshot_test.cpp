// Pictures of the program for the README and for looking at what was built:
// written only when QK_SCREENSHOT_DIR names a directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/dib_view.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"

namespace {

constexpr QSize kWindowSize(1000, 680); // main window size of the pictures

TEST(Screenshot, MainWindowWithDocuments) {
  const QString directory = qEnvironmentVariable("QK_SCREENSHOT_DIR");
  if (directory.isEmpty()) GTEST_SKIP() << "QK_SCREENSHOT_DIR is not set";
  testsupport::AppHarness h;
  h.frame().resize(kWindowSize);
  ASSERT_NE(h.open("ff420_227x149_q31.jpg"), nullptr);
  testsupport::defineFrameThroughDialog(h.activeView(), 128, 96, 48, 32);
  ASSERT_NE(h.open("ff420_1920x1080_photo.jpg"), nullptr);
  h.frame().mdiArea()->tileSubWindows();
  QApplication::processEvents();
  h.activeView()->OnZoomFit();
  testsupport::defineFrameThroughDialog(h.activeView(), 960, 540, 480, 270);
  h.frame().runCommand(ID_BLOCK_GRID);
  QApplication::processEvents();
  EXPECT_TRUE(h.frame().grab().save(directory + "/main-window.png", "PNG"));
}

} // namespace
