// SPDX-License-Identifier: MIT
// The documents' windows in the program: the last window of a modified
// document asks to save it, Fit Large Images, and the status bar while a
// full bitmap loads.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "app_support/app_harness.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "qt_support/gui_harness.h"
#include "support/jpeg_judges.h"
#include "support/padded_photo.h"
#include "support/test_files.h"

namespace {

using testsupport::AppHarness;

constexpr int kLoadWaitMs = 20000; // a worker's full decode, on a loaded machine

// The last window of a pasted document asks whether to save it; the save
// is refused (there is no JPEG file to cut), and the photo stays as it was.
TEST(DocumentWindows, ClosingAPastedDocumentAsksAndRefusesToCropTheOldFile) {
  AppHarness h;
  ASSERT_NE(h.open("ff420_64x48_rst.jpg"), nullptr);
  CDibView* view = h.activeView();
  const std::vector<uint8_t> original = testsupport::readFileBytes(h.path("ff420_64x48_rst.jpg"));
  auto* data = new QMimeData;
  QImage grey(8, 8, QImage::Format_Grayscale8);
  grey.fill(77);
  data->setData("image/png", testsupport::pngOf(grey));
  QApplication::clipboard()->setMimeData(data);
  view->paste();
  ASSERT_TRUE(view->document()->isModified());

  h.messages.answers().push_back(platform::MessageAnswer::Yes);
  auto* window = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  window->showNormal();          // a large image alone starts maximized
  EXPECT_FALSE(window->close()); // the save is refused, so the window stays
  ASSERT_EQ(h.messages.texts().size(), 2u);
  EXPECT_EQ(h.messages.texts()[0], "Save changes to ff420_64x48_rst.jpg?");
  EXPECT_EQ(h.messages.shown()[0].owner, &h.frame()); // the main window asks
  EXPECT_NE(h.messages.texts()[1].find("pasted"), std::string::npos);
  EXPECT_EQ(testsupport::readFileBytes(h.path("ff420_64x48_rst.jpg")), original);

  h.messages.answers().push_back(platform::MessageAnswer::No);
  EXPECT_TRUE(window->close());
}

TEST(DocumentWindows, FitLargeImagesOpensThemFitted) {
  AppHarness h;
  QSettings().remove("fitLargeImages"); // a user who never set it
  h.frame().updateCommands();
  EXPECT_TRUE(h.app().fitLargeImages()); // on for a user who never set it
  EXPECT_TRUE(h.frame().action(ID_FIT_LARGE_IMAGES)->isChecked());
  h.frame().runCommand(ID_FIT_LARGE_IMAGES);
  EXPECT_FALSE(h.app().fitLargeImages());
  testsupport::copyFixture("ff420_1920x1080_photo.jpg", h.path("first.jpg"));
  ASSERT_NE(h.app().openFile(h.path("first.jpg")), nullptr);
  CDibView* actual = h.activeView();
  EXPECT_DOUBLE_EQ(actual->zoom(), 1.0); // without the option, new views start 1:1
  h.frame().runCommand(ID_FIT_LARGE_IMAGES);
  EXPECT_TRUE(h.app().fitLargeImages());
  EXPECT_TRUE(h.frame().action(ID_FIT_LARGE_IMAGES)->isChecked());
  testsupport::copyFixture("ff420_1920x1080_photo.jpg", h.path("large.jpg"));
  ASSERT_NE(h.app().openFile(h.path("large.jpg")), nullptr);
  EXPECT_LT(h.activeView()->zoom(), 1.0);
  ASSERT_NE(h.open("gray_17x17.jpg"), nullptr);
  EXPECT_DOUBLE_EQ(h.activeView()->zoom(), 1.0); // small images stay 1:1
}

TEST(DocumentWindows, TheStatusBarTellsALoadThatIsStillRunning) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is needed to make the photo";
  testsupport::AppHarness h;
  QSettings().remove("fitLargeImages"); // large images open fitted
  h.frame().resize(900, 700);
  QApplication::processEvents();
  ASSERT_TRUE(testsupport::makeGrainyPhoto(h.path("photo.jpg"), 2400, 1600));
  CDibDoc* doc = h.app().openFile(h.path("photo.jpg"));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->isLoading()); // the program handed down its room: a scaled first bitmap
  EXPECT_GT(doc->paintedBitmap().scale, 1);
  EXPECT_LE(h.activeView()->zoom() * doc->paintedBitmap().scale, 1.0); // which covers the fitted size
  EXPECT_EQ(h.frame().statusBar()->currentMessage().toStdString(), "Loading the full image...");
  QTRY_VERIFY_WITH_TIMEOUT(!doc->isLoading(), kLoadWaitMs);
  EXPECT_EQ(h.frame().statusBar()->currentMessage().toStdString(), "Ready");
}

} // namespace
