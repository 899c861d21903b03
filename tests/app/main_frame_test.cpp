// SPDX-License-Identifier: MIT
// The main window: menus of both states with texts and shortcuts, toolbar,
// status bar panes, the toggles, and menu texts from the preferences.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <map>
#include <string>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/widgets/dib_doc.h"
#include "qt_support/gui_harness.h"

namespace {

using testsupport::AppHarness;

// A menu as "Title: item [shortcut] | item | - | ...", separators as "-".
std::string describe(const QMenu* menu) {
  std::string text = menu->title().toStdString() + ":";
  for (const QAction* a : menu->actions()) {
    if (!a->isVisible()) continue;
    text += " ";
    if (a->isSeparator()) {
      text += "-";
      continue;
    }
    text += a->text().toStdString();
    if (!a->shortcut().isEmpty()) text += " [" + a->shortcut().toString().toStdString() + "]";
  }
  return text;
}

std::vector<std::string> describeMenus(const CMainFrame& frame, bool documentActive) {
  std::vector<std::string> result;
  for (const QMenu* menu : frame.menus(documentActive)) result.push_back(describe(menu));
  return result;
}

std::vector<std::string> menuBarTitles(CMainFrame& frame) {
  std::vector<std::string> titles;
  for (const QAction* a : frame.menuBar()->actions()) titles.push_back(a->text().toStdString());
  return titles;
}

TEST(MainFrame, MenusOfBothStatesWithTheirTextsAndShortcuts) {
  AppHarness h;
  const std::vector<std::string> empty = {
      "&File: &Open... [Ctrl+O] - Pr&eferences... - P&rint Setup... - Recent File - E&xit",
      "&Project: Show Frame &List &Save Project As...",
      "&Options: &Endpoint Snap Snap Frame &Inward",
      "&View: &Toolbar &Status Bar - &Block Grid - Fit &Large Images Apply Exif Orientation",
      "&Help: &About Quiltkit...",
  };
  const std::vector<std::string> document = {
      "&File: &Open... [Ctrl+O] &Close &Save Frame As... [Ctrl+S] Save &Frame [Ctrl+Shift+S] - Pr&eferences... - "
      "&Print... [Ctrl+P] "
      "Print Pre&view P&rint Setup... - Recent File - E&xit",
      "&Project: &Add Frame Show Frame &List &Save Project As...",
      "&Options: Drop &Logo - &No Legend Drop Legend &1 Drop Legend &2 Drop Legend &3 - &Endpoint Snap Snap Frame "
      "&Inward &Keep Frame",
      "&Edit: &Undo [Ctrl+Z] &Redo [Ctrl+Shift+Z] - &Copy [Ctrl+C] &Paste [Ctrl+V]",
      "&Image: Rotate &Left [Ctrl+L] Rotate &Right [Ctrl+R] Rotate 18&0 - Flip &Horizontal Flip &Vertical - "
      "Reset &Orientation - &Define Frame [Ctrl+D] Frame &Ratio &Trim Borders [Ctrl+T]",
      "&View: &Toolbar &Status Bar - &Block Grid - Zoom &In [Ctrl++] Zoom &Out [Ctrl+-] &Actual Size [Ctrl+0] "
      "&Fit in Window [Ctrl+F] - Ne&xt Photo [PgDown] Pre&vious Photo [PgUp] - Fit &Large Images Apply Exif "
      "Orientation",
      "&Window: &New Window &Cascade &Tile &Arrange Icons",
      "&Help: &About Quiltkit...",
  };
  EXPECT_EQ(describeMenus(h.frame(), false), empty);
  EXPECT_EQ(describeMenus(h.frame(), true), document);

  // The menu bar shows the first set until a document is active, then the second.
  EXPECT_EQ(menuBarTitles(h.frame()), (std::vector<std::string>{"&File", "&Project", "&Options", "&View", "&Help"}));
  ASSERT_NE(h.open("ff420_17x17_q5.jpg"), nullptr);
  EXPECT_EQ(menuBarTitles(h.frame()).size(), 8u);
  EXPECT_EQ(menuBarTitles(h.frame())[3], "&Edit");
  EXPECT_EQ(menuBarTitles(h.frame())[4], "&Image");          // between Edit and View
  EXPECT_FALSE(h.frame().action(ID_EDIT_UNDO)->isEnabled()); // nothing to take back yet
  EXPECT_FALSE(h.frame().action(ID_EDIT_REDO)->isEnabled());
}

TEST(MainFrame, AcceleratorsWithoutMenuItems) {
  AppHarness h;
  const struct {
    int id;
    const char* shortcuts;
  } cases[] = {
      {ID_EDIT_COPY, "Ctrl+C, Ctrl+Ins"},
      {ID_EDIT_PASTE, "Ctrl+V, Shift+Ins"},
      {ID_EDIT_UNDO, "Ctrl+Z, Alt+Backspace"},
      {ID_EDIT_REDO, "Ctrl+Shift+Z, Ctrl+Y"},
      {ID_FILE_NEW, "Ctrl+N"},
      {ID_NEXT_PANE, "F6"},
      {ID_PREV_PANE, "Shift+F6"},
  };
  for (const auto& c : cases) {
    QStringList keys;
    for (const QKeySequence& k : h.frame().action(c.id)->shortcuts()) keys << k.toString();
    EXPECT_EQ(keys.join(", ").toStdString(), c.shortcuts) << c.id;
  }
}

// No key sequence starts two commands (Save Frame's Ctrl+Shift+S beside Redo's Ctrl+Shift+Z).
TEST(MainFrame, NoShortcutServesTwoCommands) {
  AppHarness h;
  std::map<std::string, std::string> owners;
  for (const QAction* a : h.frame().actions())
    for (const QKeySequence& k : a->shortcuts()) {
      const auto [it, fresh] = owners.emplace(k.toString().toStdString(), a->text().toStdString());
      EXPECT_TRUE(fresh) << k.toString().toStdString() << ": " << it->second << " and " << a->text().toStdString();
    }
  EXPECT_GE(owners.size(), 30u);
}

TEST(MainFrame, ToolbarStatusBarAndTitle) {
  AppHarness h;
  std::vector<int> buttons;
  for (const QAction* a : h.frame().toolBar()->actions()) buttons.push_back(a->isSeparator() ? 0 : a->data().toInt());
  EXPECT_EQ(buttons,
            (std::vector<int>{ID_FILE_OPEN, ID_FILE_SAVE_COPY_AS, 0, ID_BLOCK_GRID, ID_ENDPOINT_SNAP, 0, ID_ZOOM_IN,
                              ID_ZOOM_OUT, ID_ZOOM_ACTUAL, ID_ZOOM_FIT, 0, ID_ROTATE_LEFT, ID_ROTATE_RIGHT,
                              0 /* the Frame Ratio drop-down */, 0, ID_FILE_PRINT, ID_APP_ABOUT}));
  EXPECT_EQ(h.frame().toolBar()->iconSize(), QSize(24, 24));
  EXPECT_EQ(h.frame().action(ID_BLOCK_GRID)->toolTip(), "Block Grid");
  EXPECT_EQ(h.frame().action(ID_ENDPOINT_SNAP)->statusTip(),
            "While dragging the frame snap the endpoint on the block grid");

  auto* pane = h.frame().statusBar()->findChild<QLabel*>("framePane");
  ASSERT_NE(pane, nullptr);
  EXPECT_GE(pane->minimumWidth(), pane->fontMetrics().horizontalAdvance("WWWWxHHHH+XXXX+YYYY"));
  EXPECT_EQ(h.frame().statusBar()->currentMessage(), "Ready");
  EXPECT_EQ(h.frame().windowTitle(), "Quiltkit Windows Application");
  ASSERT_NE(h.open("gray_17x17.jpg"), nullptr);
  EXPECT_EQ(h.frame().windowTitle(), "Quiltkit Windows Application - gray_17x17.jpg");
}

// The ratio drop-down keeps its width whatever it names, so the buttons
// after it stay put; a custom ratio is marked in the menu like the others.
TEST(MainFrame, TheRatioDropDownKeepsItsWidthAndMarksACustomRatio) {
  AppHarness h;
  auto* button = h.frame().findChild<QToolButton*>("frameRatioButton");
  ASSERT_NE(button, nullptr);
  const int width = button->width();
  QSettings().setValue("frameRatioCustom", "100000:99999");
  for (const char* key : {"image", "1:1", "16:9", "custom", "free"}) {
    h.app().setFrameRatio(key);
    QApplication::processEvents();
    EXPECT_EQ(button->width(), width) << key;
    EXPECT_LE(button->sizeHint().width(), width) << key;
    if (std::string(key) == "custom") {
      EXPECT_EQ(button->text(), "100000:99999");
      int marked = 0;
      for (const QAction* a : button->menu()->actions()) marked += a->isChecked() ? 1 : 0;
      EXPECT_EQ(marked, 1);
      EXPECT_TRUE(button->menu()->actions().back()->isChecked());
    }
  }
}

TEST(MainFrame, BlockGridAndEndpointSnapToggleTheirCheckMarks) {
  AppHarness h;
  QAction* grid = h.frame().action(ID_BLOCK_GRID);
  QAction* snap = h.frame().action(ID_ENDPOINT_SNAP);
  EXPECT_FALSE(grid->isChecked());
  EXPECT_TRUE(snap->isChecked());
  grid->trigger();
  snap->trigger();
  EXPECT_EQ(h.app().m_bBlockGrid, 1);
  EXPECT_EQ(h.app().m_bEndpointSnap, 0);
  EXPECT_TRUE(grid->isChecked());
  EXPECT_FALSE(snap->isChecked());
  grid->trigger();
  EXPECT_EQ(h.app().m_bBlockGrid, 0);
  EXPECT_FALSE(grid->isChecked());
}

TEST(MainFrame, MenuTextsFromThePreferencesReplaceTheDropItems) {
  AppHarness h(
      "OptimizeCoding = 2\r\nCopyOption = 2\r\nDropLogo = 1\r\nDropLegend = 2\r\nDefineFrame = 0\r\n"
      "FileComment = \r\nLogoText = \r\nLogoMenu = &Brand logo\r\nLogoInfo = \r\nLogoFileBase = drop\\logo\r\n"
      "Legend0Text = \r\nLegend0Menu = \r\nLegend0Info = \r\nLegend1Text = \r\nLegend1Menu = \r\n"
      "Legend1Info = \r\nLegend1FileBase = drop\\legend1\r\nLegend2Text = \r\nLegend2Menu = Big &legend\r\n");
  ASSERT_NE(h.open("ff420_17x17_q5.jpg"), nullptr);
  h.frame().updateCommands();
  EXPECT_EQ(h.frame().action(ID_DROP_LOGO)->text(), "&Brand logo");
  EXPECT_TRUE(h.frame().action(ID_DROP_LOGO)->isChecked()); // the preset DropLogo = 1
  EXPECT_EQ(h.frame().action(ID_DROP_LEGEND2)->text(), "Big &legend");
  EXPECT_TRUE(h.frame().action(ID_DROP_LEGEND2)->isChecked());
  EXPECT_EQ(h.frame().action(ID_DROP_LEGEND1)->text(), "Drop Legend &1");
}

TEST(MainFrame, DropOptionsArePerDocument) {
  AppHarness h;
  CDibDoc* first = h.open("ff420_17x17_q5.jpg");
  CDibDoc* second = h.open("gray_17x17.jpg"); // now the active one
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  h.frame().runCommand(ID_DROP_LOGO);
  h.frame().runCommand(ID_DROP_LEGEND3);
  EXPECT_EQ(second->m_bDropLogo, 1);
  EXPECT_EQ(second->m_nDropLegend, 3);
  EXPECT_EQ(first->m_bDropLogo, 0);
  EXPECT_EQ(first->m_nDropLegend, 0);
  EXPECT_EQ(h.app().DropLogo, 0);
  EXPECT_EQ(h.app().DropLegend, 0);
  EXPECT_TRUE(h.frame().action(ID_DROP_LEGEND3)->isChecked());
  EXPECT_FALSE(h.frame().action(ID_NO_LEGEND)->isChecked());
}

} // namespace
