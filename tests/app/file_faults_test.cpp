// SPDX-License-Identifier: MIT
// The world around a document: a damaged file is shown and marked, and is
// saved only when the user accepts its grey blocks; a file replaced or
// deleted behind the program's back is never cut from.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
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
  EXPECT_EQ(h.frame().statusBar()->currentMessage(), doc->damage());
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
