// SPDX-License-Identifier: MIT
// The main window: a multiple-document area with the menus of both states
// (no document / document active), the toolbar, the status bar with its
// frame pane, the recent-file list, and files dropped from the desktop.
//
// The window knows no application object: it is handed what it shows (the
// recent files, the frame ratio kept) and tells what the user asked for
// through its signals (a command, a file to open, a ratio).
#pragma once

#include <functional>

#include <QMainWindow>
#include <QStringList>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/define_frame.h"
#include "gui/frame_editor.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;
class CDibDoc;
class CDibView;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kRecentFileCount = 8; // entries of the recent-file list

  CMainFrame();
  ~CMainFrame() override;

  // The action of a command id, or null.
  QAction* action(int id) const;
  // The menus of a state, in menu bar order.
  const std::vector<QMenu*>& menus(bool documentActive) const {
    return documentActive ? m_documentMenus : m_emptyMenus;
  }
  // The "&Project" menu of the document state, which lists the project's frames.
  QMenu* projectMenu() const { return m_projectMenu; }
  // The "&Window" menu of the document state, which lists the open windows.
  QMenu* windowMenu() const { return m_windowMenu; }
  QToolBar* toolBar() const { return m_toolBar; }
  // The device pixels a window fitted into the area can offer its image at most.
  QSize fitRoom() const;
  QMdiArea* mdiArea() const { return m_mdiArea; }

  // The active view and its document, or null.
  CDibView* activeView() const;
  CDibDoc* activeDocument() const;
  // Every view of every document, and the views of one.
  std::vector<CDibView*> views() const;
  std::vector<CDibView*> viewsOf(const CDibDoc* doc) const;
  // Makes the first window of a document the active one; false when it has none.
  bool showDocument(const CDibDoc* doc);

  // Puts a view into a new child window and shows it, as large as its image
  // within the free part of the area, cascaded from the last window; with
  // `fitLarge`, an image larger than that room is fitted into it.
  QMdiSubWindow* addView(CDibView* view, bool fitLarge = false);
  // File Close: after asking to save a modified document, closes its windows.
  void closeDocument(CDibDoc* doc);

  // The frame pane's text.
  void setFramePaneText(const QString& text);
  QString framePaneText() const;
  // The zoom pane's text ("25%"), beside the frame pane.
  void setZoomPaneText(const QString& text);
  QString zoomPaneText() const;
  QString orientationPaneText() const;
  // Sets the Frame Ratio check mark and the drop-down's text to the kept choice.
  void setRatioChoice(const std::string& key, gui::FrameRatio custom);

  // The recent-file list shown in the File menu, newest first.
  void setRecentFiles(const QStringList& files);
  const QStringList& recentFiles() const { return m_recentFiles; }

  // Asks for every action's enabled state, check mark and text (commandsStale).
  void updateCommands();
  // Runs a command as its menu item or toolbar button would.
  void runCommand(int id);

  // Places the minimized child windows in a row along the bottom.
  void arrangeIcons();

  // The question asked before the window closes (Exit, or closing it) and
  // before any document is asked about: No keeps it open. Empty: nothing to lose.
  void setDiscardQuestion(const std::string& question) { m_discardQuestion = question; }

 signals:
  // A command was chosen (menu, toolbar, shortcut).
  void commandTriggered(int id);
  // The actions' states are to be brought up to date (a menu opens, another window became active).
  void commandsStale();
  // A file is to be opened: a recent file or one dropped on the window.
  void openRequested(const QString& path);
  // A Frame Ratio choice was made: its key, or "Custom..." (which asks for the ratio).
  void frameRatioChosen(const std::string& key);
  void customFrameRatioRequested();
  // Define Frame was confirmed in a view with new values, which later views start from.
  void defineValuesChanged(const gui::DefineFrameValues& values);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // A child window about to close: the last one of a modified document asks to save it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createActions();
  void createMenus();
  // The Frame Ratio submenu.
  void createRatioMenu();
  void createToolBar();
  void createStatusBar();
  QMenu* buildMenu(const char* title, std::initializer_list<int> items);
  void showMenusFor(bool documentActive);
  void updateRecentFileActions();
  void updateWindowTitle();
  // Captions the windows of a document: "name", or "name:1", "name:2"... for more than one.
  void titleViewsOf(const CDibDoc* doc);
  void onSubWindowActivated(QMdiSubWindow* window);
  // Sizes and places a new child window (see addView).
  void place(QMdiSubWindow* sub, CDibView* view, QMdiSubWindow* last, bool fitLarge);
  // What the status bar shows while nothing else: "Ready", or the damage
  // warning of the active document.
  QString idleText() const;
  // The context menu of an image view.
  void showViewMenu(const QPoint& globalPosition);

  QMdiArea* m_mdiArea;                   // the child windows
  QToolBar* m_toolBar = nullptr;         // the toolbar
  QLabel* m_framePane = nullptr;         // status bar pane with the frame text
  QLabel* m_zoomPane = nullptr;          // status bar pane with the active view's zoom
  QLabel* m_orientationPane = nullptr;   // status bar pane with the active document's orientation ("90°")
  std::map<int, QAction*> m_actions;     // one action per command id
  std::vector<QAction*> m_recentActions; // the recent-file entries
  QAction* m_noRecentAction = nullptr;   // "Recent File", shown disabled while the list is empty
  QStringList m_recentFiles;             // the recent-file list, newest first
  std::vector<QMenu*> m_emptyMenus;      // menus while no document is active
  std::vector<QMenu*> m_documentMenus;   // menus while a document is active
  QMenu* m_projectMenu = nullptr;        // the document state's Project menu (with the frame records)
  QMenu* m_windowMenu = nullptr;         // the document state's Window menu (with the open windows)
  QMenu* m_ratioMenu = nullptr;          // "Frame Ratio": the ratio choices (Image menu and toolbar)
  QToolButton* m_ratioButton = nullptr;  // the toolbar's drop-down of the ratio choices
  std::string m_ratioKey = "free";       // the ratio choice kept
  gui::FrameRatio m_customRatio{1, 1};   // the ratio "Custom..." keeps
  bool m_documentMenusShown = false;     // which set the menu bar shows
  std::string m_discardQuestion;         // asked before closing; empty: nothing to ask
};
