// SPDX-License-Identifier: MIT
// Projects in the desktop program: Add Frame, the Project menu's frame
// items (catching up with deletions), and Save Project end to end (judged
// by ffmpeg).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

#include <sys/stat.h>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "app_support/app_harness.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"

namespace {

using testsupport::AppHarness;

QPushButton* button(QWidget* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}

// Opens a fixture with a frame and adds it with the given drop options
// (legend < 0: the dialog is cancelled).
void addFrame(AppHarness& h, const std::string& fixture, int w, int hgt, int x, int y, bool logo, int legend) {
  ASSERT_NE(h.open(fixture), nullptr);
  CDibView* view = h.activeView();
  testsupport::defineFrameThroughDialog(view, w, hgt, x, y);
  testsupport::whenModal([logo, legend](QWidget* d) {
    auto* check = d->findChild<QCheckBox*>("dropLogo");
    if (check->isChecked() != logo) testsupport::click(check);
    if (legend < 0) {
      testsupport::click(button(d, "Abbrechen"));
      return;
    }
    testsupport::click(d->findChild<QRadioButton*>(QString("legend%1").arg(legend)));
    testsupport::click(button(d, "OK"));
  });
  h.frame().runCommand(ID_ADD_FRAME);
}

// The Project menu after its own three items: "-" for a separator, else the item's id and text.
std::vector<std::string> frameItems(CMainFrame& frame) {
  std::vector<std::string> items;
  const QList<QAction*> actions = frame.projectMenu()->actions();
  for (qsizetype i = 3; i < actions.size(); ++i)
    items.push_back(actions[i]->isSeparator()
                        ? std::string("-")
                        : std::to_string(actions[i]->data().toInt()) + " " + actions[i]->text().toStdString());
  return items;
}

constexpr const char* kLegendTexts =
    "OptimizeCoding = 0\r\nCopyOption = 2\r\nDropLogo = 0\r\nDropLegend = 0\r\nDefineFrame = 0\r\nFileComment = \r\n"
    "LogoText = Brand\r\nLogoMenu = \r\nLogoInfo = \r\nLogoFileBase = drop\\logo\r\nLegend0Text = \r\nLegend0Menu = "
    "\r\n"
    "Legend0Info = \r\nLegend1Text = \r\nLegend1Menu = \r\nLegend1Info = \r\nLegend1FileBase = drop\\legend1\r\n"
    "Legend2Text = Scale bar\r\n";

TEST(ProjectInTheProgram, AddFrameFromTwoDocumentsListsThemInTheProjectMenu) {
  AppHarness h(kLegendTexts);
  testsupport::whenModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Project - Add Frame");
    EXPECT_EQ(d->findChild<QCheckBox*>("dropLogo")->text(), "Brand");
    EXPECT_EQ(d->findChild<QRadioButton*>("legend2")->text(), "Scale bar");
    EXPECT_EQ(d->findChild<QRadioButton*>("legend1")->text(), "Drop Legend 1");
    testsupport::click(button(d, "Abbrechen"));
  });
  ASSERT_NE(h.open("ff420_100x75_q2.jpg"), nullptr);
  h.frame().runCommand(ID_ADD_FRAME); // cancelled: neither the list nor the document change
  EXPECT_EQ(h.app().m_frameList.count(), 0);
  EXPECT_TRUE(frameItems(h.frame()).empty());

  addFrame(h, "ff420_100x75_q2.jpg", 96, 64, 0, 0, true, 2);
  addFrame(h, "gray_100x75.jpg", 40, 24, 8, 16, false, 0);
  EXPECT_EQ(h.app().m_frameList.count(), 2);
  EXPECT_EQ(frameItems(h.frame()), (std::vector<std::string>{"-", "100 &1 ff420_100x75_q2.jpg 96x64+0+0 16x16 1 2",
                                                             "101 &2 gray_100x75.jpg 40x24+8+16 8x8 0 0"}));
  EXPECT_FALSE(h.frame().projectMenu()->actions().back()->isEnabled()); // a record, not a command
  // The options chosen in the dialog became the document's own.
  CDibDoc* first = h.app().documents().front();
  EXPECT_EQ(first->m_bDropLogo, 1);
  EXPECT_EQ(first->m_nDropLegend, 2);
}

TEST(ProjectInTheProgram, DeletedFramesLeaveTheMenuAtTheNextAddFrame) {
  AppHarness h;
  for (int i = 0; i < 6; ++i) addFrame(h, "ff420_100x75_q2.jpg", 16 * (i + 1), 16, 0, 0, i % 2 == 0, i % 4);
  testsupport::whenModal([&h](QWidget* d) {
    auto* table = d->findChild<QTableWidget*>("frames");
    table->clearSelection();
    for (int row : {1, 4})
      table->selectionModel()->select(table->model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    h.messages.answers().push_back(platform::MessageAnswer::Ok);
    testsupport::click(button(d, "Delete"));
    testsupport::click(button(d, "OK"));
  });
  h.frame().runCommand(ID_SHOW_FRAME_LIST);
  EXPECT_EQ(h.app().m_frameList.count(), 4);
  EXPECT_EQ(h.messages.texts(), std::vector<std::string>{"Delete 2 Frames?"});

  // The menu catches up at the next Add Frame: items from id 100, numbered in order.
  addFrame(h, "gray_17x17.jpg", 8, 8, 0, 0, false, 0);
  const std::vector<std::string> items = frameItems(h.frame());
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0], "-");
  EXPECT_EQ(items[1].substr(0, 7), "100 &1 ");
  EXPECT_EQ(items[2], "101 &2 ff420_100x75_q2.jpg 48x16+0+0 16x16 1 2");
  EXPECT_EQ(items[5], "104 &5 gray_17x17.jpg 8x8+0+0 8x8 0 0");
}

// Runs Save Project As with the dialog's values and the output path.
void saveProject(AppHarness& h, int columns, int rows, int spacingH, int spacingV, const char* comment,
                 const std::string& output) {
  testsupport::whenModal([=](QWidget* d) {
    const std::pair<const char*, QString> edits[] = {{"columns", QString::number(columns)},
                                                     {"rows", QString::number(rows)},
                                                     {"spacingH", QString::number(spacingH)},
                                                     {"spacingV", QString::number(spacingV)},
                                                     {"comment", comment}};
    for (const auto& [name, text] : edits) d->findChild<QLineEdit*>(name)->setText(text);
    testsupport::click(button(d, "OK"));
  });
  h.saveAnswers.push_back(QString::fromStdString(output));
  h.frame().runCommand(ID_SAVE_PROJECT);
}

TEST(ProjectInTheProgram, SaveProjectJoinsTheFramesOnAGreyCanvas) {
  AppHarness h;
  addFrame(h, "ff420_100x75_q2.jpg", 96, 64, 0, 0, false, 0);
  addFrame(h, "stb420_100x75_q50.jpg", 64, 48, 16, 16, false, 0);
  addFrame(h, "ff420_227x149_q31.jpg", 96, 64, 32, 48, false, 0);
  saveProject(h, 2, 2, 16, 16, "Three frames", h.path("project.jpg"));
  EXPECT_TRUE(h.messages.texts().empty());
  EXPECT_EQ(h.app().m_layout.columns, 2); // the dialog's values stay for the run

  const testsupport::ImagePlanes out = testsupport::judgeWritten(h.path("project.jpg"));
  ASSERT_EQ(out.width, 208);
  ASSERT_EQ(out.height, 144);
  EXPECT_TRUE(
      testsupport::sameRegion(out, 0, 0, testsupport::judgePlanes(h.path("ff420_100x75_q2.jpg")), 0, 0, 96, 64));
  EXPECT_TRUE(
      testsupport::sameRegion(out, 112, 0, testsupport::judgePlanes(h.path("stb420_100x75_q50.jpg")), 16, 16, 64, 48));
  EXPECT_TRUE(
      testsupport::sameRegion(out, 0, 80, testsupport::judgePlanes(h.path("ff420_227x149_q31.jpg")), 32, 48, 96, 64));
  EXPECT_TRUE(testsupport::uniformRegion(out, 112, 80, 96, 64, 128)); // the empty cell
  EXPECT_TRUE(testsupport::uniformRegion(out, 96, 0, 16, 64, 128));   // the gap between cells
  const std::vector<uint8_t> bytes = testsupport::readFileBytes(h.path("project.jpg"));
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Three frames"), std::string::npos);
}

TEST(ProjectInTheProgram, FramesThatFindNoCellAreNamedAfterTheSave) {
  AppHarness h;
  for (int i = 0; i < 11; ++i) addFrame(h, "ff420_100x75_q2.jpg", 32, 32, 0, 0, false, 0);
  saveProject(h, 5, 2, 16, 16, "", h.path("eleven.jpg"));
  ASSERT_EQ(h.messages.texts().size(), 1u);
  const std::string text = h.messages.texts()[0];
  EXPECT_NE(text.find("One frame is missing"), std::string::npos) << text;
  EXPECT_NE(text.find("\n11 ff420_100x75_q2.jpg: "), std::string::npos) << text;
  const testsupport::ImagePlanes out = testsupport::judgeWritten(h.path("eleven.jpg"));
  EXPECT_EQ(out.width, 5 * 48 - 16);
  EXPECT_EQ(out.height, 2 * 48 - 16);
}

// A file whose name is not UTF-8 (a Latin-1 "é", as a command line or an
// older file system gives it) opens, its frame is saved and it is joined:
// the program keeps the file system's bytes of the name throughout.
TEST(ProjectInTheProgram, FileNamesThatAreNotUtf8OpenSaveAndJoin) {
  AppHarness h;
  const std::string photo = h.path("caf\xe9.jpg");
  testsupport::copyFixture("ff420_100x75_q2.jpg", photo);
  CDibDoc* doc = h.app().openFile(photo);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->path(), photo);
  testsupport::defineFrameThroughDialog(h.activeView(), 48, 32, 16, 16);
  h.saveAnswers.push_back(QString::fromStdString(h.path("frame.jpg")));
  h.frame().runCommand(ID_FILE_SAVE_COPY_AS);
  const testsupport::ImagePlanes source = testsupport::judgePlanes(testsupport::fixturePath("ff420_100x75_q2.jpg"));
  EXPECT_TRUE(testsupport::sameRegion(testsupport::judgeWritten(h.path("frame.jpg")), 0, 0, source, 16, 16, 48, 32));

  testsupport::whenModal([](QWidget* d) { QMetaObject::invokeMethod(d, "accept"); }); // Add Frame: OK
  h.frame().runCommand(ID_ADD_FRAME);
  ASSERT_EQ(h.app().m_frameList.count(), 1);
  EXPECT_EQ(h.app().m_frameList.entry(0).path, photo);
  saveProject(h, 1, 1, 0, 0, "", h.path("joined.jpg"));
  EXPECT_TRUE(h.messages.texts().empty());
  const testsupport::ImagePlanes joined = testsupport::judgeWritten(h.path("joined.jpg"));
  ASSERT_EQ(joined.width, 48);
  EXPECT_TRUE(testsupport::sameRegion(joined, 0, 0, source, 16, 16, 48, 32));
}

// Save Project As proposes project_WxH.jpg (the canvas's size) beside the
// first frame, then in the folder of the last save, numbered when taken; a
// source of the project or an open file chosen anyway is refused with the
// reason and stays as it was.
TEST(ProjectInTheProgram, SaveProjectProposesANewNameAndRefusesSourcesAndOpenFiles) {
  AppHarness h;
  QSettings().remove("projectFolder");
  addFrame(h, "ff420_100x75_q2.jpg", 96, 64, 0, 0, false, 0);
  testsupport::copyFixture("gray_17x17.jpg", h.path("project_208x64.jpg")); // taken
  const std::vector<uint8_t> source = testsupport::readFileBytes(h.path("ff420_100x75_q2.jpg"));
  saveProject(h, 2, 1, 16, 16, "", h.path("ff420_100x75_q2.jpg"));
  ASSERT_EQ(h.proposedSavePaths.size(), 1u);
  EXPECT_EQ(h.proposedSavePaths[0].toStdString(), h.path("project_208x64-2.jpg"));
  ASSERT_EQ(h.messages.texts().size(), 1u);
  EXPECT_NE(h.messages.texts()[0].find("is the source of frame 1 of the project"), std::string::npos)
      << h.messages.texts()[0];
  EXPECT_EQ(testsupport::readFileBytes(h.path("ff420_100x75_q2.jpg")), source);

  ASSERT_NE(h.open("gray_100x75.jpg"), nullptr);
  const std::vector<uint8_t> open = testsupport::readFileBytes(h.path("gray_100x75.jpg"));
  saveProject(h, 2, 1, 16, 16, "", h.path("gray_100x75.jpg"));
  EXPECT_NE(h.messages.texts().back().find("is open in a window"), std::string::npos) << h.messages.texts().back();
  EXPECT_EQ(testsupport::readFileBytes(h.path("gray_100x75.jpg")), open);

  ASSERT_EQ(mkdir(h.path("out").c_str(), 0755), 0);
  saveProject(h, 2, 1, 16, 16, "", h.path("out/grid.jpg"));
  EXPECT_EQ(testsupport::judgeWritten(h.path("out/grid.jpg")).width, 208);
  saveProject(h, 2, 1, 16, 16, "", "");
  EXPECT_EQ(h.proposedSavePaths.back().toStdString(), h.path("out/project_208x64.jpg")) << "the last save's folder";
  QSettings().remove("projectFolder");
}

// Exit (and closing the main window) asks before frames that no project
// image holds are discarded; No keeps the program open.
TEST(ProjectInTheProgram, ExitAsksBeforeDiscardingAnUnsavedFrameList) {
  AppHarness h;
  QSettings().remove("projectFolder");
  h.frame().show();
  addFrame(h, "ff420_100x75_q2.jpg", 32, 32, 0, 0, false, 0);
  h.messages.answers().push_back(platform::MessageAnswer::No);
  h.frame().runCommand(ID_APP_EXIT);
  ASSERT_EQ(h.messages.texts().size(), 1u);
  EXPECT_EQ(h.messages.texts()[0], "The frame list holds 1 frame that is in no saved project image. Discard it?");
  EXPECT_TRUE(h.frame().isVisible()) << "No: the program stays";
  saveProject(h, 1, 1, 16, 16, "", h.path("saved.jpg"));
  h.frame().runCommand(ID_APP_EXIT);
  EXPECT_EQ(h.messages.texts().size(), 1u) << "a saved list is not asked about";
  EXPECT_FALSE(h.frame().isVisible());
  QSettings().remove("projectFolder");
}

} // namespace
