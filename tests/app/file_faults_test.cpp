// SPDX-License-Identifier: MIT
// The world around a document: a damaged file is shown and marked, and is
// saved only when the user accepts its grey blocks; a file replaced or
// deleted behind the program's back is never cut from.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QApplication>
#include <QStatusBar>

#include <unistd.h>

#include <cstdio>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/document_prompts.h"
#include "gui/widgets/dib_view.h"
#include "app_support/app_harness.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"
#include "transform/image_geometry.h"

namespace {

using testsupport::AppHarness;

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A 4:2:0 photo cut short: its lower part cannot be decoded.
CDibDoc* openCutShort(AppHarness& h) {
  std::vector<uint8_t> bytes = testsupport::readFixture("ff420_227x149_q31.jpg");
  bytes.resize(bytes.size() * 6 / 10);
  testsupport::writeFileBytes(h.path("cut.jpg"), bytes);
  return h.app().openFile(h.path("cut.jpg"));
}

TEST(FileFaults, ADamagedFileOpensMarkedAndSavesOnlyWhenTheGreyBlocksAreAccepted) {
  AppHarness h;
  CDibDoc* doc = openCutShort(h);
  ASSERT_NE(doc, nullptr); // what could be decoded is shown
  EXPECT_TRUE(doc->isDamaged());
  EXPECT_EQ(h.frame().mdiArea()->currentSubWindow()->windowTitle(), "cut.jpg [damaged]");
  EXPECT_TRUE(h.frame().statusBar()->currentMessage().startsWith(doc->damage()));
  EXPECT_TRUE(h.messages.texts().empty());

  // No (the default): nothing is written, and the save says so.
  h.messages.answers().push_back(platform::MessageAnswer::No);
  EXPECT_FALSE(gui::saveFrameTo(&h.frame(), doc, h.path("no.jpg")));
  ASSERT_EQ(h.messages.texts().size(), 2u);
  EXPECT_NE(h.messages.texts()[0].find("cut.jpg is damaged: "), std::string::npos) << h.messages.texts()[0];
  EXPECT_EQ(h.messages.shown()[0].buttons, platform::MessageButtons::YesNo);
  EXPECT_EQ(h.messages.texts()[1], "Cannot save image");
  EXPECT_FALSE(exists(h.path("no.jpg")));

  // Yes: the frame is written with the damaged blocks grey.
  h.messages.answers().push_back(platform::MessageAnswer::Yes);
  EXPECT_TRUE(gui::saveFrameTo(&h.frame(), doc, h.path("yes.jpg")));
  const testsupport::ImagePlanes saved = testsupport::judgeWritten(h.path("yes.jpg"));
  EXPECT_EQ(saved.width, 227);
  EXPECT_EQ(saved.height, 149);
}

TEST(FileFaults, ASourceReplacedAfterOpeningIsNotCutFrom) {
  AppHarness h;
  CDibDoc* doc = h.open("ff420_100x75_q2.jpg");
  ASSERT_NE(doc, nullptr);
  testsupport::copyFixture("stb420_100x75_q50.jpg", h.path("ff420_100x75_q2.jpg")); // another photo, same name
  h.messages.answers().push_back(platform::MessageAnswer::No);
  EXPECT_FALSE(gui::saveFrameTo(&h.frame(), doc, h.path("frame.jpg")));
  ASSERT_EQ(h.messages.texts().size(), 1u);
  EXPECT_NE(h.messages.texts()[0].find("has changed on disk since it was opened."), std::string::npos);
  EXPECT_FALSE(exists(h.path("frame.jpg")));
  // Reloaded, the new file is the one shown and saved.
  h.messages.answers().push_back(platform::MessageAnswer::Yes);
  EXPECT_FALSE(gui::saveFrameTo(&h.frame(), doc, h.path("frame.jpg")));
  EXPECT_TRUE(gui::saveFrameTo(&h.frame(), doc, h.path("frame.jpg")));
  EXPECT_TRUE(testsupport::sameRegion(testsupport::judgeWritten(h.path("frame.jpg")), 0, 0,
                                      testsupport::judgePlanes(h.path("ff420_100x75_q2.jpg")), 0, 0, 100, 75));
  // Deleted: told so, nothing cut.
  ASSERT_EQ(std::remove(h.path("ff420_100x75_q2.jpg").c_str()), 0);
  EXPECT_FALSE(gui::saveFrameTo(&h.frame(), doc, h.path("gone.jpg")));
  EXPECT_NE(h.messages.texts().back().find("cannot be read"), std::string::npos) << h.messages.texts().back();
  EXPECT_FALSE(exists(h.path("gone.jpg")));
}

TEST(FileFaults, AReloadedFileTakesTheFrameOntoItsOwnGridAndTheProposedNameIsWhatIsWritten) {
  AppHarness h;
  testsupport::copyFixture("gray_100x75.jpg", h.path("photo.jpg")); // an 8x8 grid
  CDibDoc* doc = h.app().openFile(h.path("photo.jpg"));
  ASSERT_NE(doc, nullptr);
  testsupport::defineFrameThroughDialog(h.activeView(), 40, 24, 8, 8);
  testsupport::copyFixture("ff420_100x75_q2.jpg", h.path("photo.jpg")); // replaced by one on a 16x16 grid
  h.messages.answers().push_back(platform::MessageAnswer::Yes);         // reload it
  EXPECT_FALSE(gui::saveFrameTo(&h.frame(), doc, h.path("first.jpg"))); // reloaded, nothing cut
  EXPECT_EQ(doc->m_nBlockWidth, 16);
  const transform::FrameRect frame = doc->frame().region;
  EXPECT_EQ(frame.x % 16, 0);
  EXPECT_EQ(frame.y % 16, 0);
  EXPECT_EQ(h.frame().framePaneText().trimmed().toStdString(), transform::regionText(frame)); // the pane shows it
  // Save Frame As proposes the frame's size, and writes that size.
  QString proposed;
  h.app().m_fileDialogs.save = [&proposed](QWidget*, const QString&, const QString& path) {
    proposed = path;
    return path;
  };
  h.frame().runCommand(ID_FILE_SAVE_COPY_AS);
  const std::string size = std::to_string(frame.width) + "x" + std::to_string(frame.height);
  EXPECT_EQ(proposed.toStdString(), h.path("photo_" + size + ".jpg"));
  const testsupport::ImagePlanes saved = testsupport::judgeWritten(h.path("photo_" + size + ".jpg"));
  EXPECT_EQ(std::to_string(saved.width) + "x" + std::to_string(saved.height), size);
}

TEST(FileFaults, ADamagedFilesMissingPartIsPaintedAsSuch) {
  AppHarness h;
  CDibDoc* doc = openCutShort(h);
  ASSERT_NE(doc, nullptr);
  const std::vector<transform::FrameRect> lost = doc->lostRegions();
  ASSERT_FALSE(lost.empty());
  EXPECT_EQ(lost.back().y + lost.back().height, 149); // the part after the cut, to the bottom
  EXPECT_NE(h.frame().statusBar()->currentMessage().indexOf("hatched magenta"), -1)
      << h.frame().statusBar()->currentMessage().toStdString();
  CDibView* view = h.activeView();
  view->zoomActual();
  QApplication::processEvents();
  const QImage painted = testsupport::paintedView(view);
  // Below the cut: magenta with black hatching, no grey of a photo; above it, the photo.
  int magenta = 0, black = 0;
  for (int x = 0; x < 64; ++x) {
    const QRgb p = painted.pixel(x, 147);
    magenta += p == qRgb(255, 0, 255);
    black += p == qRgb(0, 0, 0);
  }
  EXPECT_GT(magenta, 32);
  EXPECT_GT(black, 0);
  EXPECT_NE(painted.pixel(10, lost.front().y - 2), qRgb(255, 0, 255));
}

TEST(FileFaults, AFrameWhoseFileWasDeletedIsNamedMissingWhenTheProjectIsSaved) {
  AppHarness h;
  ASSERT_NE(h.open("ff420_100x75_q2.jpg"), nullptr);
  testsupport::whenModal([](QWidget* d) { QMetaObject::invokeMethod(d, "accept"); }); // Add Frame: OK
  h.frame().runCommand(ID_ADD_FRAME);
  ASSERT_NE(h.open("gray_17x17.jpg"), nullptr);
  testsupport::whenModal([](QWidget* d) { QMetaObject::invokeMethod(d, "accept"); });
  h.frame().runCommand(ID_ADD_FRAME);
  ASSERT_EQ(h.app().m_frameList.count(), 2);
  ASSERT_EQ(std::remove(h.path("gray_17x17.jpg").c_str()), 0);
  testsupport::whenModal([](QWidget* d) { QMetaObject::invokeMethod(d, "accept"); }); // the layout: as it is
  h.saveAnswers.push_back(QString::fromStdString(h.path("project.jpg")));
  h.frame().runCommand(ID_SAVE_PROJECT);
  ASSERT_FALSE(h.messages.texts().empty());
  const std::string text = h.messages.texts().back();
  EXPECT_NE(text.find("One frame is missing"), std::string::npos) << text;
  EXPECT_NE(text.find("gray_17x17.jpg"), std::string::npos) << text;
  EXPECT_TRUE(exists(h.path("project.jpg"))); // the other frame is placed
}

} // namespace
