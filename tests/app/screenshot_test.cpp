// SPDX-License-Identifier: MIT
// Pictures of the program for the README and for looking at what was built:
// written only when QK_SCREENSHOT_DIR names a directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>

#include <cstdlib>
#include <string>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "app_support/app_harness.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"
#include "support/exif_writer.h"
#include "support/test_files.h"

namespace {

constexpr QSize kWindowSize(1000, 680); // main window size of the pictures

// A 24-megapixel landscape made by ffmpeg at run time: sky, sun, two ranges
// of hills and a grainy meadow, stored the way a camera held sideways keeps
// it (turned a quarter counterclockwise, Exif orientation 6 to show it upright).
bool makeLandscape(const std::string& path) {
  const std::string sky = "lt(Y,H*(0.52+0.06*sin(X*7/W)+0.02*sin(X*29/W+1)))";
  const std::string far = "lt(Y,H*(0.62+0.05*sin(X*11/W+2)+0.015*sin(X*53/W)))";
  const std::string sun = "lt(hypot(X-W*0.72,Y-H*0.22),H*0.06)";
  const std::string grain = "(random(1)-0.5)*18";
  const std::string r =
      "if(" + sun + ",255,if(" + sky + ",120+90*Y/H," + "if(" + far + ",70+20*Y/H,60+40*Y/H))+" + grain + ")";
  const std::string g =
      "if(" + sun + ",240,if(" + sky + ",170+60*Y/H," + "if(" + far + ",100+30*Y/H,120+60*Y/H))+" + grain + ")";
  const std::string b = "if(" + sun + ",200,if(" + sky + ",240,if(" + far + ",90,50+20*Y/H))+" + grain + ")";
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=black:size=6000x4000 "
      "-frames:v 1 -vf \"geq=r='" +
      r + "':g='" + g + "':b='" + b + "',transpose=2\" -pix_fmt yuvj420p -q:v 3 '" + path + "'";
  if (std::system(command.c_str()) != 0) return false;
  testsupport::ExifSpec exif;
  exif.orientation = 6;
  testsupport::writeFileBytes(path,
                              testsupport::insertApp1(testsupport::readFileBytes(path), testsupport::makeExif(exif)));
  return true;
}

TEST(Screenshot, MainWindowWithDocuments) {
  const QString directory = qEnvironmentVariable("QK_SCREENSHOT_DIR");
  if (directory.isEmpty()) GTEST_SKIP() << "QK_SCREENSHOT_DIR is not set";
  testsupport::AppHarness h;
  QSettings().remove("fitLargeImages"); // as a new user has it: large images open fitted
  h.frame().resize(kWindowSize);
  QApplication::processEvents();
  ASSERT_TRUE(makeLandscape(h.path("landscape.jpg")));
  CDibDoc* doc = h.app().openFile(h.path("landscape.jpg"));
  ASSERT_NE(doc, nullptr);
  testsupport::defineFrameThroughDialog(h.activeView(), 2400, 1600, 3200, 400);
  QTRY_VERIFY_WITH_TIMEOUT(!doc->isLoading(), 20000); // the full bitmap shown, the status bar idle
  QApplication::processEvents();
  EXPECT_TRUE(h.frame().grab().save(directory + "/main-window.png", "PNG"));
}

} // namespace
