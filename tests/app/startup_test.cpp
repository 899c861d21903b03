// SPDX-License-Identifier: MIT
// Start-up: the settings file and drop files in the start directory, the
// defaults without a settings file, and the files of the command line.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "app/command_ids.h"
#include "gui/document_options.h"
#include "gui/widgets/dib_doc.h"

#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "app_support/app_harness.h"
#include "qt_support/gui_harness.h"

namespace {

using testsupport::AppHarness;

// The settings file is written into the start directory before the program starts, so the program
// reads it from there and keeps its path; the logo's drop path comes from LogoFileBase, its
// backslash turned into a slash, while the legends keep their drop/legendN base.
TEST(Startup, SettingsAndDropPathsLiveInTheStartDirectory) {
  AppHarness h(
      "OptimizeCoding = 1\r\nCopyOption = 0\r\nDropLogo = 0\r\nDropLegend = 0\r\nDefineFrame = 0\r\n"
      "FileComment = \r\nLogoText = \r\nLogoMenu = \r\nLogoInfo = \r\nLogoFileBase = art\\brand\r\n");
  ASSERT_TRUE(h.started());
  const std::string dir = h.dir().dir + "/";
  EXPECT_EQ(h.app().m_szSettingsPath, dir + "quiltkit.inf");
  EXPECT_EQ(h.app().OptimizeCoding, 1);
  EXPECT_EQ(h.app().CopyOption, 0);
  EXPECT_EQ(h.app().m_szDropPath[0].path, dir + "art/brand_xxx.jpg");
  EXPECT_EQ(h.app().m_szDropPath[1].path, dir + "drop/legend1_xxx.jpg");
  EXPECT_EQ(h.app().m_szDropPath[3].path, dir + "drop/legend3_xxx.jpg");
  // Index 0 is the logo and 2 a legend; the two sizes become the name's numbers in eighths,
  // rounded down: 16,16 gives 2x2, 16,8 gives 2x1, and 4,32 gives 0x4 because 4/8 is 0.
  EXPECT_EQ(gui::dropFileFor(h.app().documentOptions(), 0, 16, 16), dir + "art/brand_2x2.jpg");
  EXPECT_EQ(gui::dropFileFor(h.app().documentOptions(), 2, 16, 8), dir + "drop/legend2_2x1.jpg");
  EXPECT_EQ(gui::dropFileFor(h.app().documentOptions(), 0, 4, 32), dir + "art/brand_0x4.jpg");
}

// With no settings file both coding options default to 2, and a fresh start opens no document
// window.
TEST(Startup, WithoutASettingsFileArithmeticCodingAndAllMarkers) {
  AppHarness h;
  ASSERT_TRUE(h.started());
  EXPECT_EQ(h.app().OptimizeCoding, 2);
  EXPECT_EQ(h.app().CopyOption, 2);
  EXPECT_EQ(h.app().DropLogo, 0);
  EXPECT_EQ(h.app().m_bBlockGrid, 0);
  EXPECT_EQ(h.app().m_bEndpointSnap, 1);
  EXPECT_EQ(h.app().m_define.m_nDefineWidth, 208);
  EXPECT_EQ(h.app().m_define.m_nDefineX, -1);
  EXPECT_TRUE(h.frame().mdiArea()->subWindowList().isEmpty()); // no document window without files
}

// Each command-line file gets its own window, in the order given, titled with its file name alone.
TEST(Startup, CommandLineFilesOpenEachInAWindow) {
  testsupport::ScratchDir files;
  testsupport::copyFixture("gray_17x17.jpg", files.path("a.jpg"));
  testsupport::copyFixture("ff420_17x17_q5.jpg", files.path("b.jpg"));
  AppHarness h("", {files.path("a.jpg"), files.path("b.jpg")});
  ASSERT_TRUE(h.started());
  const QList<QMdiSubWindow*> windows = h.frame().mdiArea()->subWindowList();
  ASSERT_EQ(windows.size(), 2);
  EXPECT_EQ(windows[0]->windowTitle(), "a.jpg");
  EXPECT_EQ(windows[1]->windowTitle(), "b.jpg");
}

// Three bytes that are no JPEG make the whole start fail, with exactly one message shown.
TEST(Startup, ACommandLineFileThatCannotBeOpenedFailsTheStart) {
  testsupport::ScratchDir files;
  testsupport::writeFileBytes(files.path("not.jpg"), {'n', 'o', 't'});
  AppHarness h("", {files.path("not.jpg")});
  EXPECT_FALSE(h.started());
  EXPECT_EQ(h.messages.texts(), std::vector<std::string>{"Cannot load image"});
}

} // namespace

namespace {

TEST(Startup, FilesOpenFromTheOpenDialogTheRecentListAndDrops) {
  testsupport::AppHarness h;
  testsupport::copyFixture("gray_17x17.jpg", h.path("a.jpg"));
  testsupport::copyFixture("ff420_17x17_q5.jpg", h.path("b.jpg"));
  // The Open dialog is answered from the harness queue, so ID_FILE_OPEN opens a.jpg without a real
  // dialog.
  h.openAnswers.push_back(QString::fromStdString(h.path("a.jpg")));
  h.frame().runCommand(ID_FILE_OPEN);
  ASSERT_EQ(h.app().documents().size(), 1u);

  // Dropped on the main window: entered first, as the desktop's drags are.
  auto* data = new QMimeData;
  // Both events point at this one mime object, so it is freed only after the drop has been
  // handled.
  data->setUrls({QUrl::fromLocalFile(QString::fromStdString(h.path("b.jpg")))});
  // The enter event must be accepted first, or the main window would not take the drop.
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&h.frame(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&h.frame(), &drop);
  ASSERT_EQ(h.app().documents().size(), 2u);
  EXPECT_EQ(h.app().documents().back()->title(), "b.jpg");
  delete data;

  // The recent-file list names the last one first; its entry opens a closed file again.
  EXPECT_EQ(h.frame().recentFiles().front().toStdString(), h.path("b.jpg"));
  // After a.jpg then b.jpg, b.jpg is entry 1, so a.jpg is sought as "&2" in the first menu.
  QAction* entry = nullptr;
  for (QAction* a : h.frame().menus(true)[0]->actions())
    if (a->text() == QString("&2 %1").arg(QString::fromStdString(h.path("a.jpg")))) entry = a;
  ASSERT_NE(entry, nullptr);
  h.frame().mdiArea()->closeAllSubWindows();
  // Closed windows are deleted later; flushing those deletes empties the document list before the
  // recent entry reopens a.jpg.
  testsupport::flushDeletes();
  ASSERT_TRUE(h.app().documents().empty());
  entry->trigger();
  ASSERT_EQ(h.app().documents().size(), 1u);
  EXPECT_EQ(h.app().documents().front()->title(), "a.jpg");
}

} // namespace
