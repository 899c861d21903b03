// SPDX-License-Identifier: MIT
// The main window: a multiple-document area with the menus of both states
// (no document / document active), the toolbar, the status bar with its
// frame pane, the recent-file list, and files dropped from the desktop.
#pragma once

#include <QMainWindow>

#include <map>
#include <vector>

#include "app/commands.h"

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

  // Shows the window where the last run left it (geometry, maximized or
  // not, toolbar, tabbed view), or on a first run over most of the
  // screen's available area, centred. Closing keeps them for the next run.
  void showAtKeptGeometry();
  // Window > "Tabbed View": the photos as tabs, each fitted when larger
  // than the area (with Fit Large Images); kept in the settings.
  bool isTabbedView() const;
  void setTabbedView(bool tabbed);

  // The action of a command id, or null.
  QAction* action(int id) const;
  // The menus of a state, in menu bar order.
  const std::vector<QMenu*>& menus(bool documentActive) const {
    return documentActive ? m_documentMenus : m_emptyMenus;
  }
  // The "&Project" menu of the document state, which lists the project's frames.
  QMenu* projectMenu() const { return m_pProjectMenu; }
  // The "&Window" menu of the document state, which lists the open windows.
  QMenu* windowMenu() const { return m_pWindowMenu; }
  QToolBar* toolBar() const { return m_pToolBar; }
  // The device pixels a window fitted into the area can offer its image at most.
  QSize fitRoom() const;
  QMdiArea* mdiArea() const { return m_pMdiArea; }

  // The active view and its document, or null.
  CDibView* activeView() const;
  CDibDoc* activeDocument() const;
  // Every view of every document.
  std::vector<CDibView*> views() const;

  // Puts a view into a new child window and shows it, as large as its image
  // within the free part of the area, cascaded from the last window; with
  // `fitLarge`, an image larger than that room is fitted into it.
  QMdiSubWindow* addView(CDibView* view, bool fitLarge = false);

  // The frame pane's text.
  void setFramePaneText(const QString& text);
  QString framePaneText() const;
  // The zoom pane's text ("25%"), beside the frame pane.
  void setZoomPaneText(const QString& text);
  QString zoomPaneText() const;
  QString orientationPaneText() const;
  // Sets the Frame Ratio check mark and the drop-down's text to the kept choice.
  void updateRatioChoice();

  // Records a file in the recent-file list, or takes one out of it.
  void addRecentFile(const QString& path);
  void removeRecentFile(const QString& path);
  QStringList recentFiles() const;

  // Sets every action's enabled state, check mark and text for the current state.
  void updateCommands();
  // Runs a command as its menu item or toolbar button would.
  void runCommand(int id);

  CommandContext context() const;

  // Places the minimized child windows in a row along the bottom.
  void arrangeIcons();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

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
  void onSubWindowActivated(QMdiSubWindow* window);
  // Sizes and places a new child window in its normal state (see addView).
  void place(QMdiSubWindow* sub, CDibView* view, QMdiSubWindow* last, bool fitLarge);
  // What the status bar shows while nothing else: "Ready", or the damage
  // warning of the active document.
  QString idleText() const;
  // The context menu of an image view.
  void showViewMenu(const QPoint& globalPosition);

  QMdiArea* m_pMdiArea;                  // the child windows
  QToolBar* m_pToolBar = nullptr;        // the toolbar
  QLabel* m_pFramePane = nullptr;        // status bar pane with the frame text
  QLabel* m_pZoomPane = nullptr;         // status bar pane with the active view's zoom
  QLabel* m_pOrientationPane = nullptr;  // status bar pane with the active document's orientation ("90°")
  std::map<int, QAction*> m_actions;     // one action per command id
  std::vector<QAction*> m_recentActions; // the recent-file entries
  QAction* m_pNoRecentAction = nullptr;  // "Recent File", shown disabled while the list is empty
  std::vector<QMenu*> m_emptyMenus;      // menus while no document is active
  std::vector<QMenu*> m_documentMenus;   // menus while a document is active
  QMenu* m_pProjectMenu = nullptr;       // the document state's Project menu (with the frame records)
  QMenu* m_pWindowMenu = nullptr;        // the document state's Window menu (with the open windows)
  QMenu* m_pRatioMenu = nullptr;         // "Frame Ratio": the ratio choices (Image menu and toolbar)
  QToolButton* m_pRatioButton = nullptr; // the toolbar's drop-down of the ratio choices
  bool m_bDocumentMenus = false;         // which set the menu bar shows
};
