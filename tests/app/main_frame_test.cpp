// SPDX-License-Identifier: MIT
// The main window: what the menus of both states offer, the view's context
// menu, toolbar, status bar panes, the toggles, and menu texts from the
// preferences.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "app_support/app_harness.h"
#include "platform/widgets/qt_message_box.h"
#include "qt_support/gui_harness.h"
#include "support/test_files.h"

namespace {

using testsupport::AppHarness;

// The commands a menu offers, by id (recent files and submenus aside).
std::set<int> offered(const QMenu* menu) {
  // Separators, submenu entries and actions whose data is not a positive integer are skipped; a
  // recent-file entry's data is a path, which converts to 0 and so drops out.
  std::set<int> ids;
  for (const QAction* a : menu->actions())
    if (!a->isSeparator() && a->menu() == nullptr && a->data().toInt() > 0) ids.insert(a->data().toInt());
  return ids;
}

// The menu titled `title` of a state, or null.
const QMenu* menuTitled(const CMainFrame& frame, bool documentActive, const std::string& title) {
  // Titles are compared raw, ampersand included, so callers pass "&File" and not "File"; the first
  // match wins.
  for (const QMenu* menu : frame.menus(documentActive))
    if (menu->title().toStdString() == title) return menu;
  return nullptr;
}

// The top-level entries of the menu bar in order, ampersands kept, so the lists compare against
// the titles used above.
std::vector<std::string> menuBarTitles(CMainFrame& frame) {
  std::vector<std::string> titles;
  for (const QAction* a : frame.menuBar()->actions()) titles.push_back(a->text().toStdString());
  return titles;
}

// What each menu must offer in each state (more may come), and the keys of the commands that have them.
TEST(MainFrame, EachMenuOffersItsCommands) {
  AppHarness h;
  const struct {
    bool documentActive;
    const char* title;
    std::set<int> commands;
  } menus[] = {
      {false, "&File", {ID_FILE_OPEN, ID_PREFERENCES, ID_FILE_PRINT_SETUP, ID_APP_EXIT}},
      {false, "&Project", {ID_SHOW_FRAME_LIST, ID_SAVE_PROJECT}},
      {false, "&Options", {ID_ENDPOINT_SNAP, ID_SNAP_INWARD}},
      {false,
       "&View",
       {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_BLOCK_GRID, ID_FIT_LARGE_IMAGES, ID_APPLY_EXIF_ORIENTATION}},
      {false, "&Help", {ID_APP_ABOUT}},
      {true,
       "&File",
       {ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE_COPY_AS, ID_FILE_SAVE_FRAME, ID_PREFERENCES, ID_FILE_PRINT,
        ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_APP_EXIT}},
      {true, "&Project", {ID_ADD_FRAME, ID_SHOW_FRAME_LIST, ID_SAVE_PROJECT}},
      {true,
       "&Options",
       {ID_DROP_LOGO, ID_NO_LEGEND, ID_DROP_LEGEND1, ID_DROP_LEGEND2, ID_DROP_LEGEND3, ID_ENDPOINT_SNAP, ID_SNAP_INWARD,
        ID_KEEP_FRAME}},
      {true, "&Edit", {ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_COPY, ID_EDIT_PASTE}},
      {true,
       "&Image",
       {ID_ROTATE_LEFT, ID_ROTATE_RIGHT, ID_ROTATE_180, ID_FLIP_HORIZONTAL, ID_FLIP_VERTICAL, ID_RESET_ORIENTATION,
        ID_DEFINE_FRAME, ID_TRIM_BORDERS}},
      {true,
       "&View",
       {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_BLOCK_GRID, ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_ACTUAL, ID_ZOOM_FIT,
        ID_NEXT_PHOTO, ID_PREVIOUS_PHOTO, ID_FIT_LARGE_IMAGES, ID_APPLY_EXIF_ORIENTATION}},
      {true, "&Window", {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE, ID_WINDOW_ARRANGE, ID_TABBED_VIEW}},
      {true, "&Help", {ID_APP_ABOUT}},
  };
  // Each listed id must be present, but ids beyond the list are allowed, so this check runs one
  // way only.
  for (const auto& m : menus) {
    const QMenu* menu = menuTitled(h.frame(), m.documentActive, m.title);
    // ASSERT rather than EXPECT, since the next line would dereference a null menu.
    ASSERT_NE(menu, nullptr) << m.title << (m.documentActive ? " (document)" : "");
    const std::set<int> ids = offered(menu);
    for (int id : m.commands) EXPECT_TRUE(ids.count(id)) << m.title << " lacks " << id;
  }
  // Both File menus list the recent files; the Image menu holds the Frame Ratio choices.
  for (bool state : {false, true}) {
    // Dereferenced without a check: the loop above has already asserted that both File menus
    // exist.
    const QList<QAction*> file = menuTitled(h.frame(), state, "&File")->actions();
    EXPECT_TRUE(std::any_of(file.begin(), file.end(), [](QAction* a) { return a->text() == "Recent File"; }));
  }
  // Frame Ratio is a submenu, which offered() skips, so it is found by its title instead.
  const QList<QAction*> image = menuTitled(h.frame(), true, "&Image")->actions();
  EXPECT_TRUE(std::any_of(image.begin(), image.end(),
                          [](QAction* a) { return a->menu() != nullptr && a->menu()->title() == "Frame &Ratio"; }));

  const struct {
    int id;
    const char* keys;
  } keys[] = {{ID_FILE_OPEN, "Ctrl+O"},
              {ID_FILE_SAVE_COPY_AS, "Ctrl+S"},
              {ID_FILE_PRINT, "Ctrl+P"},
              {ID_ROTATE_LEFT, "Ctrl+L"},
              {ID_ROTATE_RIGHT, "Ctrl+R"},
              {ID_TRIM_BORDERS, "Ctrl+T"},
              {ID_ZOOM_IN, "Ctrl++"},
              {ID_ZOOM_OUT, "Ctrl+-"},
              {ID_ZOOM_ACTUAL, "Ctrl+0"},
              {ID_ZOOM_FIT, "Ctrl+F"},
              {ID_EDIT_UNDO, "Ctrl+Z"},
              {ID_EDIT_REDO, "Ctrl+Shift+Z"},
              {ID_FILE_SAVE_FRAME, "Ctrl+Shift+S"},
              {ID_DEFINE_FRAME, "Ctrl+D"},
              {ID_NEXT_PHOTO, "PgDown"},
              {ID_PREVIOUS_PHOTO, "PgUp"},
              {ID_EDIT_COPY, "Ctrl+C"},
              {ID_EDIT_PASTE, "Ctrl+V"}};
  // Only the first shortcut of each action is compared, in its text form such as "Ctrl++" for Zoom
  // In; the next test compares every binding.
  for (const auto& k : keys) EXPECT_EQ(h.frame().action(k.id)->shortcut().toString().toStdString(), k.keys) << k.id;

  // The menu bar shows the first set until a document is active, then the second.
  EXPECT_EQ(menuBarTitles(h.frame()), (std::vector<std::string>{"&File", "&Project", "&Options", "&View", "&Help"}));
  ASSERT_NE(h.open("ff420_17x17_q5.jpg"), nullptr);
  // Eight menus: the five of the first state plus Edit, Image and Window, with Edit at index 3 and
  // Image at 4.
  EXPECT_EQ(menuBarTitles(h.frame()).size(), 8u);
  EXPECT_EQ(menuBarTitles(h.frame())[3], "&Edit");
  EXPECT_EQ(menuBarTitles(h.frame())[4], "&Image");          // between Edit and View
  // A freshly opened document has no history yet, so both Undo and Redo start disabled.
  EXPECT_FALSE(h.frame().action(ID_EDIT_UNDO)->isEnabled()); // nothing to take back yet
  EXPECT_FALSE(h.frame().action(ID_EDIT_REDO)->isEnabled());
}

// An image view's context menu offers the frame's commands.
TEST(MainFrame, TheViewMenuOffersTheFramesCommands) {
  AppHarness h;
  ASSERT_NE(h.open("ff420_17x17_q5.jpg"), nullptr);
  std::set<int> ids;
  // The timer is set before the emit because showing the menu blocks; after 50 ms it reads the
  // open popup and closes it so the emit returns.
  QTimer::singleShot(50, [&ids] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ids = offered(menu);
    menu->close();
  });
  emit h.activeView()->contextMenuRequested(h.activeView()->mapToGlobal(QPoint(5, 5)));
  // The comparison is exact: the context menu holds these three commands and no others.
  EXPECT_EQ(ids, (std::set<int>{ID_MOVE_FRAME, ID_DEFINE_FRAME, ID_SAVE_FRAME}));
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
  // shortcuts() lists every binding, the primary one first, joined with ", " to compare against
  // the expected text.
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
  // emplace reports false when the key text is already taken, and the failure names both actions
  // that claim it.
  for (const QAction* a : h.frame().actions())
    for (const QKeySequence& k : a->shortcuts()) {
      const auto [it, fresh] = owners.emplace(k.toString().toStdString(), a->text().toStdString());
      EXPECT_TRUE(fresh) << k.toString().toStdString() << ": " << it->second << " and " << a->text().toStdString();
    }
  // The lower bound stops a frame with almost no shortcuts from passing the uniqueness check
  // trivially.
  EXPECT_GE(owners.size(), 25u);
}

TEST(MainFrame, ToolbarStatusBarAndTitle) {
  AppHarness h;
  std::vector<int> buttons;
  // Separators map to 0, as does any action whose data holds no command id.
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
  // The frame pane is at least as wide as its widest text, four characters each for width, height,
  // x and y.
  EXPECT_GE(pane->minimumWidth(), pane->fontMetrics().horizontalAdvance("WWWWxHHHH+XXXX+YYYY"));
  EXPECT_EQ(h.frame().statusBar()->currentMessage(), "Ready");
  EXPECT_EQ(h.frame().windowTitle(), "Quiltkit");
  ASSERT_NE(h.open("gray_17x17.jpg"), nullptr);
  // As Qt applications show a document: its name, the modified mark's place, the program.
  EXPECT_EQ(h.frame().windowTitle(), "gray_17x17.jpg[*] \u2014 Quiltkit");
  EXPECT_EQ(h.frame().windowFilePath().toStdString(), h.path("gray_17x17.jpg"));
  EXPECT_FALSE(h.frame().isWindowModified());
}

TEST(MainFrame, MessageBoxesAndDialogsSpeakThePlainWordsOfTheDesktop) {
  AppHarness h;
  // The handler in place before, which records messages, is kept and restored below; null lets the
  // program's real message boxes appear.
  const platform::MessageBoxHandler recorder = platform::setMessageBoxHandler(nullptr); // the program's own boxes
  // These are the first eight bytes of the PNG signature, written under a .jpg name so the open is
  // refused with the message below.
  testsupport::writeFileBytes(h.path("kite.jpg"), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  testsupport::whenModal([](QWidget* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Quiltkit");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->text(), "Cannot open kite.jpg: not a JPEG file (it starts with 89 50 4E 47: a PNG image)");
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons()[0]->text(), "OK");
    box->accept();
  });
  // openFile returns null once the box has been answered, since nothing was opened.
  EXPECT_EQ(h.app().openFile(h.path("kite.jpg")), nullptr);
  platform::setMessageBoxHandler(recorder);

  // Every dialog's buttons are the standard ones, in the program's language.
  ASSERT_NE(h.open("ff420_100x75_q2.jpg"), nullptr);
  // Each dialog counts only standard buttons of its button box, in box order, and the three must
  // all read "OK|Cancel".
  for (int id : {ID_ADD_FRAME, ID_DEFINE_FRAME, ID_PREFERENCES}) {
    QStringList texts;
    testsupport::whenModal([&texts](QWidget* d) {
      auto* buttons = d->findChild<QDialogButtonBox*>();
      ASSERT_NE(buttons, nullptr);
      for (QAbstractButton* b : buttons->buttons())
        if (buttons->standardButton(b) != QDialogButtonBox::NoButton) texts << b->text();
      // Cancel rather than OK, so no dialog changes the state the next command sees.
      buttons->button(QDialogButtonBox::Cancel)->click();
    });
    h.frame().runCommand(id);
    EXPECT_EQ(texts.join("|"), "OK|Cancel") << id;
  }
  // The save dialog says what it saves.
  h.app().m_fileDialogs.save = h.realSaveDialog;
  QString title;
  testsupport::whenModal([&title](QWidget* d) {
    title = d->windowTitle();
    // invokeMethod calls reject as a slot, whatever the dialog's class.
    QMetaObject::invokeMethod(d, "reject");
  });
  h.frame().runCommand(ID_FILE_SAVE_COPY_AS);
  EXPECT_EQ(title, "Save Frame As");
}

// The ratio drop-down keeps its width whatever it names, so the buttons
// after it stay put; a custom ratio is marked in the menu like the others.
TEST(MainFrame, TheRatioDropDownKeepsItsWidthAndMarksACustomRatio) {
  AppHarness h;
  auto* button = h.frame().findChild<QToolButton*>("frameRatioButton");
  ASSERT_NE(button, nullptr);
  // The width before any ratio is set is the reference for every ratio tried below.
  const int width = button->width();
  // A long custom ratio, stored before setFrameRatio("custom") reads it, tests the widest text the
  // button may have to show.
  QSettings().setValue("frameRatioCustom", "100000:99999");
  for (const char* key : {"image", "1:1", "16:9", "custom", "free"}) {
    h.app().setFrameRatio(key);
    QApplication::processEvents();
    EXPECT_EQ(button->width(), width) << key;
    // A size hint no larger than the fixed width means the text fits without growing the button.
    EXPECT_LE(button->sizeHint().width(), width) << key;
    if (std::string(key) == "custom") {
      EXPECT_EQ(button->text(), "100000:99999");
      int marked = 0;
      for (const QAction* a : button->menu()->actions()) marked += a->isChecked() ? 1 : 0;
      EXPECT_EQ(marked, 1);
      // The custom entry is last in the menu, and it alone is checked.
      EXPECT_TRUE(button->menu()->actions().back()->isChecked());
    }
  }
}

TEST(MainFrame, BlockGridAndEndpointSnapToggleTheirCheckMarks) {
  AppHarness h;
  QAction* grid = h.frame().action(ID_BLOCK_GRID);
  QAction* snap = h.frame().action(ID_ENDPOINT_SNAP);
  // The defaults: Block Grid off, Endpoint Snap on.
  EXPECT_FALSE(grid->isChecked());
  EXPECT_TRUE(snap->isChecked());
  grid->trigger();
  snap->trigger();
  // Each trigger flips the app's int field between 0 and 1, and the check mark follows the field.
  EXPECT_EQ(h.app().m_bBlockGrid, 1);
  EXPECT_EQ(h.app().m_bEndpointSnap, 0);
  EXPECT_TRUE(grid->isChecked());
  EXPECT_FALSE(snap->isChecked());
  grid->trigger();
  EXPECT_EQ(h.app().m_bBlockGrid, 0);
  EXPECT_FALSE(grid->isChecked());
}

TEST(MainFrame, MenuTextsFromThePreferencesReplaceTheDropItems) {
  // The preferences text uses CRLF lines; only the logo and Legend 2 get menu texts here, so
  // Legend 1 keeps its built-in text.
  AppHarness h(
      "OptimizeCoding = 2\r\nCopyOption = 2\r\nDropLogo = 1\r\nDropLegend = 2\r\nDefineFrame = 0\r\n"
      "FileComment = \r\nLogoText = \r\nLogoMenu = &Brand logo\r\nLogoInfo = \r\nLogoFileBase = drop\\logo\r\n"
      "Legend0Text = \r\nLegend0Menu = \r\nLegend0Info = \r\nLegend1Text = \r\nLegend1Menu = \r\n"
      "Legend1Info = \r\nLegend1FileBase = drop\\legend1\r\nLegend2Text = \r\nLegend2Menu = Big &legend\r\n");
  ASSERT_NE(h.open("ff420_17x17_q5.jpg"), nullptr);
  // updateCommands applies the preference texts and check states to the actions before they are
  // read.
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
  // The document opened last becomes active, so the drop commands below go to it alone.
  CDibDoc* second = h.open("gray_17x17.jpg"); // now the active one
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  h.frame().runCommand(ID_DROP_LOGO);
  h.frame().runCommand(ID_DROP_LEGEND3);
  EXPECT_EQ(second->m_bDropLogo, 1);
  EXPECT_EQ(second->m_nDropLegend, 3);
  EXPECT_EQ(first->m_bDropLogo, 0);
  EXPECT_EQ(first->m_nDropLegend, 0);
  // The app-wide values stay at 0 as well.
  EXPECT_EQ(h.app().DropLogo, 0);
  EXPECT_EQ(h.app().DropLegend, 0);
  // The check marks follow the active document: Legend 3 checked and No Legend clear.
  EXPECT_TRUE(h.frame().action(ID_DROP_LEGEND3)->isChecked());
  EXPECT_FALSE(h.frame().action(ID_NO_LEGEND)->isChecked());
}

} // namespace
