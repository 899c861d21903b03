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

// Paste opens a window of its own and leaves the photo as it was; closing
// the pasted image before any frame of it is saved asks first.
TEST(DocumentWindows, APastedImageHasAWindowOfItsOwnAndAsksBeforeClosing) {
  AppHarness h;
  ASSERT_NE(h.open("ff420_64x48_rst.jpg"), nullptr);
  CDibView* photo = h.activeView();
  auto* data = new QMimeData;
  QImage grey(8, 8, QImage::Format_Grayscale8);
  grey.fill(77);
  data->setData("image/png", testsupport::pngOf(grey));
  QApplication::clipboard()->setMimeData(data);
  h.frame().runCommand(ID_EDIT_PASTE);
  CDibView* view = h.activeView();
  ASSERT_NE(view, photo);
  ASSERT_TRUE(view->document()->isPasted());
  EXPECT_FALSE(photo->document()->isPasted());
  EXPECT_EQ(photo->document()->m_nImageWidth, 64);
  EXPECT_EQ(photo->windowTitle(), "ff420_64x48_rst.jpg");
  const QString title = view->document()->title();
  EXPECT_TRUE(title.startsWith("Pasted ")) << title.toStdString();
  EXPECT_EQ(view->windowTitle(), title);

  h.messages.answers().push_back(platform::MessageAnswer::No);
  auto* window = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  EXPECT_FALSE(window->close()); // No: the pasted image stays
  ASSERT_EQ(h.messages.texts().size(), 1u);
  EXPECT_EQ(h.messages.texts()[0], title.toStdString() + " was pasted and no frame of it is saved. Close it anyway?");
  EXPECT_EQ(h.messages.shown()[0].owner, &h.frame()); // the main window asks
  h.messages.answers().push_back(platform::MessageAnswer::Yes);
  EXPECT_TRUE(window->close());
  EXPECT_EQ(h.activeView(), photo);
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
