// SPDX-License-Identifier: MIT
// The main window: actions from the command table, the menus of both
// states, toolbar, status bar, recent files and dropped files.
#include "app/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QActionGroup>
#include <QToolButton>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <cmath>

#include "app/command_ids.h"
#include "app/command_table.h"
#include "app/icons.h"
#include "gui/frame_ratio.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "gui/widgets/document_prompts.h"
#include "gui/window_placement.h"
#include "platform/widgets/qt_message_box.h"

namespace {

constexpr const char* kMainTitle = "Quiltkit";                    // main window title
constexpr const char* kIdleText = "Ready";                        // status text while idle
constexpr const char* kLoadingText = "Loading the full image..."; // status text while a full bitmap loads
constexpr const char* kLostPartText = "%1 - the missing part is hatched magenta"; // a damaged file's status text
constexpr const char* kFramePaneSizer = "WWWWxHHHH+XXXX+YYYY";                    // sizes the frame pane
constexpr const char* kZoomPaneSizer = "8000%";                                   // sizes the zoom pane
constexpr const char* kOrientationPaneSizer = "flipped 270°";                     // sizes the orientation pane
constexpr const char* kFrameRatioMenu = "Frame &Ratio";     // the Image menu's submenu of ratio choices
constexpr const char* kWidestRatioText = "100000:99999";    // the widest custom ratio the drop-down names
constexpr const char* kFrameRatioTip = "Frame Ratio";       // the toolbar drop-down's tool tip
constexpr const char* kNoRecentFiles = "Recent File";       // the empty recent-file list
constexpr const char* kGeometryKey = "mainWindow/geometry"; // QSettings key: the last geometry
constexpr const char* kStateKey = "mainWindow/state";       // QSettings key: the toolbar and its kin
constexpr const char* kTabbedViewKey = "tabbedView";        // QSettings key: photos shown as tabs
constexpr int kSeparator = 0;                               // a separator in a menu table
constexpr QSize kToolIconSize(24, 24);                      // toolbar button images
constexpr int kFramePanePadding = 8;                        // frame pane margin, pixels
constexpr int kIconRowHeight = 40;                          // Arrange Icons: row height
constexpr int kCascadeStep = 28;                            // new windows: right and below the last one
constexpr QSize kProbeSize(320, 240);                       // a new window's size while its frame is measured
constexpr QSize kEmptyContent(320, 240);                    // the least a new window shows, image or not

// Toolbar buttons in order; 0 is a separator.
constexpr int kToolBarButtons[] = {
    ID_FILE_OPEN,    ID_FILE_SAVE_COPY_AS, kSeparator,     ID_BLOCK_GRID, ID_ENDPOINT_SNAP, kSeparator,
    ID_ZOOM_IN,      ID_ZOOM_OUT,          ID_ZOOM_ACTUAL, ID_ZOOM_FIT,   kSeparator,       ID_ROTATE_LEFT,
    ID_ROTATE_RIGHT, ID_FRAME_RATIO,       kSeparator,     ID_FILE_PRINT, ID_APP_ABOUT};

} // namespace

CMainFrame::CMainFrame() : m_mdiArea(new QMdiArea(this)) {
  setObjectName("mainFrame");
  setCentralWidget(m_mdiArea);
  m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWindowIcon(applicationIcon());
  setAcceptDrops(true);
  createActions();
  createMenus();
  createToolBar();
  createStatusBar();
  connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::onSubWindowActivated);
  showMenusFor(false);
  updateRecentFileActions();
  updateWindowTitle();
  updateCommands();
}

CMainFrame::~CMainFrame() {
  // Child windows closing with the frame must not update a frame half taken apart.
  disconnect(m_mdiArea, nullptr, this, nullptr);
  for (QMdiSubWindow* sub : m_mdiArea->subWindowList()) sub->removeEventFilter(this);
}

QAction* CMainFrame::action(int id) const {
  auto it = m_actions.find(id);
  return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::createActions() {
  for (const Command& command : commandTable()) {
    auto* a = new QAction(QString::fromUtf8(command.text), this);
    if (command.shortcuts != nullptr) a->setShortcuts(QKeySequence::listFromString(command.shortcuts));
    if (command.prompt != nullptr) a->setStatusTip(QString::fromUtf8(command.prompt));
    if (command.toolTip != nullptr) a->setToolTip(QString::fromUtf8(command.toolTip));
    if (command.icon != nullptr) a->setIcon(commandIcon(command.icon));
    a->setCheckable(command.checkable);
    a->setData(command.id);
    const int id = command.id;
    connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
    addAction(a); // shortcuts work whether or not a menu shows the action
    m_actions[id] = a;
  }
  for (int i = 0; i < kRecentFileCount; ++i) {
    auto* a = new QAction(this);
    a->setStatusTip(tr("Open this document"));
    connect(a, &QAction::triggered, this, [this, a] { emit openRequested(a->data().toString()); });
    m_recentActions.push_back(a);
  }
  m_noRecentAction = new QAction(kNoRecentFiles, this);
  m_noRecentAction->setEnabled(false);
}

QMenu* CMainFrame::buildMenu(const char* title, std::initializer_list<int> items) {
  auto* menu = new QMenu(QString::fromUtf8(title), this);
  for (int id : items) {
    if (id == kSeparator) {
      menu->addSeparator();
    } else if (id == ID_FRAME_RATIO) {
      menu->addMenu(m_ratioMenu);
    } else if (id == ID_FILE_MRU_FILE1) {
      menu->addAction(m_noRecentAction);
      for (QAction* a : m_recentActions) menu->addAction(a);
    } else {
      menu->addAction(action(id));
    }
  }
  connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommands);
  return menu;
}

void CMainFrame::createRatioMenu() {
  m_ratioMenu = new QMenu(kFrameRatioMenu, this);
  auto* group = new QActionGroup(this); // one choice at a time
  for (const gui::RatioChoice& choice : gui::frameRatioChoices()) {
    QAction* a = m_ratioMenu->addAction(QString::fromUtf8(choice.label));
    a->setCheckable(true); // a custom ratio kept is marked too
    a->setData(QString::fromUtf8(choice.key));
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, key = std::string(choice.key), custom = choice.kind] {
      if (custom == gui::RatioChoiceKind::Custom)
        emit customFrameRatioRequested();
      else
        emit frameRatioChosen(key);
      setRatioChoice(m_ratioKey, m_customRatio); // the check mark stays on the kept choice until told otherwise
    });
  }
}

void CMainFrame::setRatioChoice(const std::string& key, gui::FrameRatio custom) {
  m_ratioKey = key;
  m_customRatio = custom;
  for (QAction* a : m_ratioMenu->actions()) {
    const bool isCustom = a->data().toString() == "custom";
    a->setChecked(a->data().toString().toStdString() == key);
    if (isCustom) // "Custom... (7:5)" shows the ratio it keeps
      a->setText(QString("Custom... (%1)").arg(QString::fromStdString(gui::ratioText(custom))));
  }
  if (m_ratioButton != nullptr) {
    const gui::RatioChoice& choice = gui::ratioChoiceByKey(key);
    m_ratioButton->setText(choice.kind == gui::RatioChoiceKind::Custom ? QString::fromStdString(gui::ratioText(custom))
                                                                       : QString::fromUtf8(choice.label));
  }
}

void CMainFrame::createMenus() {
  createRatioMenu();
  // Menu shown while no document is active.
  m_emptyMenus = {
      buildMenu("&File", {ID_FILE_OPEN, kSeparator, ID_PREFERENCES, kSeparator, ID_FILE_PRINT_SETUP, kSeparator,
                          ID_FILE_MRU_FILE1, kSeparator, ID_APP_EXIT}),
      buildMenu("&Project", {ID_SHOW_FRAME_LIST, ID_SAVE_PROJECT}),
      buildMenu("&Options", {ID_ENDPOINT_SNAP, ID_SNAP_INWARD}),
      buildMenu("&View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, kSeparator, ID_BLOCK_GRID, kSeparator,
                          ID_FIT_LARGE_IMAGES, ID_APPLY_EXIF_ORIENTATION}),
      buildMenu("&Help", {ID_APP_ABOUT}),
  };
  // Menu shown while a document is active.
  m_documentMenus = {
      buildMenu("&File", {ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE_COPY_AS, ID_FILE_SAVE_FRAME, kSeparator,
                          ID_PREFERENCES, kSeparator, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP,
                          kSeparator, ID_FILE_MRU_FILE1, kSeparator, ID_APP_EXIT}),
      m_projectMenu = buildMenu("&Project", {ID_ADD_FRAME, ID_SHOW_FRAME_LIST, ID_SAVE_PROJECT}),
      buildMenu("&Options", {ID_DROP_LOGO, kSeparator, ID_NO_LEGEND, ID_DROP_LEGEND1, ID_DROP_LEGEND2, ID_DROP_LEGEND3,
                             kSeparator, ID_ENDPOINT_SNAP, ID_SNAP_INWARD, ID_KEEP_FRAME}),
      buildMenu("&Edit", {ID_EDIT_UNDO, ID_EDIT_REDO, kSeparator, ID_EDIT_COPY, ID_EDIT_PASTE}),
      buildMenu("&Image", {ID_ROTATE_LEFT, ID_ROTATE_RIGHT, ID_ROTATE_180, kSeparator, ID_FLIP_HORIZONTAL,
                           ID_FLIP_VERTICAL, kSeparator, ID_RESET_ORIENTATION, kSeparator, ID_DEFINE_FRAME,
                           ID_FRAME_RATIO, ID_TRIM_BORDERS, kSeparator, ID_REDACT_FRAME, ID_REDACTIONS}),
      buildMenu("&View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, kSeparator, ID_BLOCK_GRID, kSeparator, ID_ZOOM_IN,
                          ID_ZOOM_OUT, ID_ZOOM_ACTUAL, ID_ZOOM_FIT, kSeparator, ID_NEXT_PHOTO, ID_PREVIOUS_PHOTO,
                          kSeparator, ID_FIT_LARGE_IMAGES, ID_APPLY_EXIF_ORIENTATION}),
      m_windowMenu = buildMenu(
          "&Window", {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE, ID_WINDOW_ARRANGE, kSeparator, ID_TABBED_VIEW}),
      buildMenu("&Help", {ID_APP_ABOUT}),
  };
  // The Window menu lists the open windows after its commands.
  QMenu* window = m_windowMenu;
  connect(window, &QMenu::aboutToShow, this, [this, window] {
    for (QAction* a : window->actions())
      if (a->property("windowEntry").toBool()) delete a;
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    if (windows.isEmpty()) return;
    window->addSeparator()->setProperty("windowEntry", true);
    for (qsizetype i = 0; i < windows.size(); ++i) {
      QMdiSubWindow* sub = windows[i];
      QString prefix = i < 9 ? QString("&%1 ").arg(i + 1) : QString("%1 ").arg(i + 1);
      QAction* a = window->addAction(prefix + sub->windowTitle());
      a->setProperty("windowEntry", true);
      a->setCheckable(true);
      a->setChecked(sub == m_mdiArea->currentSubWindow());
      connect(a, &QAction::triggered, this, [this, sub] { m_mdiArea->setActiveSubWindow(sub); });
    }
  });
}

void CMainFrame::showMenusFor(bool documentActive) {
  m_documentMenusShown = documentActive;
  menuBar()->clear();
  for (QMenu* menu : menus(documentActive)) menuBar()->addMenu(menu);
}

void CMainFrame::createToolBar() {
  m_toolBar = addToolBar(tr("Toolbar"));
  m_toolBar->setObjectName("toolBar");
  m_toolBar->setIconSize(kToolIconSize);
  m_toolBar->setMovable(false);
  for (int id : kToolBarButtons) {
    if (id == kSeparator) {
      m_toolBar->addSeparator();
    } else if (id == ID_FRAME_RATIO) { // a drop-down of the ratio choices, naming the one kept
      m_ratioButton = new QToolButton(this);
      m_ratioButton->setObjectName("frameRatioButton");
      m_ratioButton->setMenu(m_ratioMenu);
      m_ratioButton->setPopupMode(QToolButton::InstantPopup);
      m_ratioButton->setToolTip(kFrameRatioTip);
      m_ratioButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
      m_toolBar->addWidget(m_ratioButton);
      // As wide as its widest text, so the buttons after it stay where they are.
      int widest = 0;
      QStringList texts = {kWidestRatioText};
      for (const gui::RatioChoice& choice : gui::frameRatioChoices()) texts << QString::fromUtf8(choice.label);
      for (const QString& text : texts) {
        m_ratioButton->setText(text);
        widest = std::max(widest, m_ratioButton->sizeHint().width());
      }
      m_ratioButton->setFixedWidth(widest);
      setRatioChoice(m_ratioKey, m_customRatio);
    } else {
      m_toolBar->addAction(action(id));
    }
  }
}

void CMainFrame::createStatusBar() {
  m_framePane = new QLabel(this);
  m_framePane->setObjectName("framePane");
  m_framePane->setMinimumWidth(m_framePane->fontMetrics().horizontalAdvance(kFramePaneSizer) + kFramePanePadding);
  m_zoomPane = new QLabel(this);
  m_zoomPane->setObjectName("zoomPane");
  m_zoomPane->setMinimumWidth(m_zoomPane->fontMetrics().horizontalAdvance(kZoomPaneSizer) + kFramePanePadding);
  m_orientationPane = new QLabel(this);
  m_orientationPane->setObjectName("orientationPane");
  m_orientationPane->setMinimumWidth(m_orientationPane->fontMetrics().horizontalAdvance(kOrientationPaneSizer) +
                                     kFramePanePadding);
  statusBar()->addPermanentWidget(m_orientationPane);
  statusBar()->addPermanentWidget(m_zoomPane);
  statusBar()->addPermanentWidget(m_framePane);
  connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& text) {
    if (text.isEmpty()) statusBar()->showMessage(idleText());
  });
  statusBar()->showMessage(kIdleText);
}

QSize CMainFrame::fitRoom() const { return m_mdiArea->viewport()->size() * m_mdiArea->devicePixelRatioF(); }

QString CMainFrame::idleText() const {
  CDibDoc* doc = activeDocument();
  if (doc != nullptr && doc->isLoading()) return kLoadingText;
  if (doc == nullptr || !doc->isDamaged()) return kIdleText;
  return doc->lostRegions().empty() ? doc->damage() : QString(kLostPartText).arg(doc->damage());
}

void CMainFrame::setFramePaneText(const QString& text) { m_framePane->setText(text); }

QString CMainFrame::framePaneText() const { return m_framePane->text(); }

void CMainFrame::setZoomPaneText(const QString& text) { m_zoomPane->setText(text); }

QString CMainFrame::zoomPaneText() const { return m_zoomPane->text(); }

QString CMainFrame::orientationPaneText() const { return m_orientationPane->text(); }

CDibView* CMainFrame::activeView() const {
  QMdiSubWindow* sub = m_mdiArea->currentSubWindow();
  return sub == nullptr ? nullptr : qobject_cast<CDibView*>(sub->widget());
}

CDibDoc* CMainFrame::activeDocument() const {
  CDibView* view = activeView();
  return view == nullptr ? nullptr : view->document();
}

std::vector<CDibView*> CMainFrame::views() const {
  std::vector<CDibView*> result;
  for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
    if (auto* view = qobject_cast<CDibView*>(sub->widget())) result.push_back(view);
  return result;
}

std::vector<CDibView*> CMainFrame::viewsOf(const CDibDoc* doc) const {
  std::vector<CDibView*> result;
  for (CDibView* view : views())
    if (view->document() == doc) result.push_back(view);
  return result;
}

bool CMainFrame::showDocument(const CDibDoc* doc) {
  const std::vector<CDibView*> shown = viewsOf(doc);
  if (shown.empty()) return false;
  m_mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(shown.front()->parentWidget()));
  return true;
}

void CMainFrame::titleViewsOf(const CDibDoc* doc) {
  const std::vector<CDibView*> shown = viewsOf(doc);
  for (size_t i = 0; i < shown.size(); ++i) shown[i]->setWindowTitle(doc->windowTitle(int(i), int(shown.size())));
  updateWindowTitle();
}

QMdiSubWindow* CMainFrame::addView(CDibView* view, bool fitLarge) {
  CDibDoc* doc = view->document();
  if (viewsOf(doc).empty()) { // the document's first window: what it announces is shown here
    connect(doc, &CDibDoc::titleChanged, this, [this, doc] {
      titleViewsOf(doc);
      if (activeDocument() == doc) statusBar()->showMessage(idleText());
    });
    connect(doc, &CDibDoc::loadingChanged, this, [this, doc] {
      if (activeDocument() == doc) statusBar()->showMessage(idleText());
    });
    connect(doc, &CDibDoc::loadFailed, this,
            [this](const platform::Message& message) { platform::showMessage(this, message); });
    connect(doc, &CDibDoc::historyChanged, this, &CMainFrame::updateCommands); // Undo and Redo name their steps
  }
  connect(view, &CDibView::frameTextChanged, this, &CMainFrame::setFramePaneText);
  connect(view, &CDibView::zoomChanged, this, [this, view](const QString& text) {
    if (activeView() == view) setZoomPaneText(text);
  });
  connect(view, &CDibView::orientationChanged, this, [this, view](const QString& text) {
    if (activeView() == view) m_orientationPane->setText(text);
  });
  connect(view, &CDibView::contextMenuRequested, this, &CMainFrame::showViewMenu);
  connect(view, &CDibView::defineValuesChanged, this, &CMainFrame::defineValuesChanged);
  // The windows left are captioned again once this one is gone.
  connect(view, &QObject::destroyed, this, [this, doc = QPointer<CDibDoc>(doc)] {
    QMetaObject::invokeMethod(
        this,
        [this, doc] {
          if (doc != nullptr) titleViewsOf(doc);
        },
        Qt::QueuedConnection);
  });
  const QList<QMdiSubWindow*> before = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
  const QMdiSubWindow* active = m_mdiArea->currentSubWindow();
  // Tabs, or a maximized active window: the new one is shown the same way.
  const bool maximized = isTabbedView() || (active != nullptr && active->isMaximized());
  QMdiSubWindow* sub = m_mdiArea->addSubWindow(view);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowIcon(documentIcon());
  sub->installEventFilter(this);
  titleViewsOf(doc);
  view->show();
  if (!maximized) place(sub, view, before.isEmpty() ? nullptr : before.back(), fitLarge);
  m_mdiArea->setActiveSubWindow(sub);
  if (maximized) { // once active, so that the area keeps it so; its photo fitted to all of it
    sub->showMaximized();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (fitLarge && !view->imageFits()) view->zoomToFit();
  }
  // While the program is not the active one the area may not report the
  // activation; the menus and panes follow the new window all the same.
  onSubWindowActivated(sub);
  return sub;
}

void CMainFrame::place(QMdiSubWindow* sub, CDibView* view, QMdiSubWindow* last, bool fitLarge) {
  const double ratio = view->devicePixelRatioF(); // image pixels per area pixel at 1:1
  sub->resize(kProbeSize);                        // lays the window out once, to learn its frame
  sub->show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const QSize viewport = view->maximumViewportSize(); // without scroll bars
  gui::PlacementRequest r;
  r.imageWidth = int(std::ceil(view->imageWidth() / ratio));
  r.imageHeight = int(std::ceil(view->imageHeight() / ratio));
  r.frameWidth = sub->width() - viewport.width();
  r.frameHeight = sub->height() - viewport.height();
  r.scrollBarExtent = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  r.areaWidth = m_mdiArea->viewport()->width();
  r.areaHeight = m_mdiArea->viewport()->height();
  if (last != nullptr) {
    const QRect normal = last->isMinimized() ? last->normalGeometry() : last->geometry();
    r.last = gui::AreaPoint{normal.x(), normal.y()};
  }
  r.cascadeStep = kCascadeStep;
  r.minContentWidth = kEmptyContent.width();
  r.minContentHeight = kEmptyContent.height();
  r.fitLarge = fitLarge;
  const gui::WindowPlacement p = gui::placeWindow(r);
  sub->setGeometry(p.normal.x, p.normal.y, p.normal.width, p.normal.height);
  sub->show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // The photo fitted into the window made for it: the same zoom as Fit to Window gives.
  if (p.scale < 1.0) view->zoomToFit();
}

void CMainFrame::showViewMenu(const QPoint& globalPosition) {
  QMenu menu(this);
  menu.addAction(action(ID_MOVE_FRAME));
  menu.addAction(action(ID_DEFINE_FRAME));
  menu.addSeparator();
  menu.addAction(action(ID_SAVE_FRAME));
  updateCommands();
  menu.exec(globalPosition);
}

void CMainFrame::runCommand(int id) {
  emit commandTriggered(id);
  updateCommands();
}

void CMainFrame::updateCommands() { emit commandsStale(); }

void CMainFrame::onSubWindowActivated(QMdiSubWindow* window) {
  // A null window also comes when the program loses the focus; the current
  // window tells which state the menus are in.
  if (window == nullptr) window = m_mdiArea->currentSubWindow();
  const bool documentActive = window != nullptr && qobject_cast<CDibView*>(window->widget()) != nullptr;
  if (!documentActive) {
    m_framePane->clear();
    m_zoomPane->clear();
    m_orientationPane->clear();
  }
  if (documentActive != m_documentMenusShown) showMenusFor(documentActive);
  if (window != nullptr)
    if (auto* view = qobject_cast<CDibView*>(window->widget())) view->activate();
  updateWindowTitle();
  statusBar()->showMessage(idleText()); // a damaged document's warning while its window is active
  updateCommands();
}

void CMainFrame::updateWindowTitle() {
  // As Qt applications name their document: "kite.jpg[*] — Quiltkit", the
  // mark shown while the document differs from its file.
  CDibView* view = activeView();
  setWindowFilePath(view == nullptr ? QString() : view->document()->filePath());
  setWindowTitle(view == nullptr ? QString(kMainTitle)
                                 : QString("%1[*] \u2014 %2").arg(view->windowTitle(), kMainTitle));
  setWindowModified(view != nullptr && view->document()->isModified());
}

void CMainFrame::setRecentFiles(const QStringList& files) {
  m_recentFiles = files.mid(0, kRecentFileCount);
  updateRecentFileActions();
}

void CMainFrame::updateRecentFileActions() {
  const QStringList& files = m_recentFiles;
  m_noRecentAction->setVisible(files.isEmpty());
  for (int i = 0; i < kRecentFileCount; ++i) {
    QAction* a = m_recentActions[size_t(i)];
    const bool used = i < files.size();
    a->setVisible(used);
    if (!used) continue;
    a->setText(QString("&%1 %2").arg(i + 1).arg(files[i]));
    a->setData(files[i]);
  }
}

void CMainFrame::arrangeIcons() {
  // Minimized windows in a row along the bottom of the area, left to right.
  int x = 0;
  const int y = m_mdiArea->viewport()->height() - kIconRowHeight;
  for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
    if (!sub->isMinimized()) continue;
    sub->move(x, y);
    x += sub->width();
  }
}

void CMainFrame::showAtKeptGeometry() {
  QSettings settings;
  if (!restoreGeometry(settings.value(kGeometryKey).toByteArray())) { // a first run: most of the screen, centred
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    const gui::AreaRect r =
        gui::firstMainWindowRect({available.x(), available.y(), available.width(), available.height()});
    resize(r.width, r.height); // the outer frame's share is the window manager's: aim the inside at it
    move(r.x, r.y);
  }
  restoreState(settings.value(kStateKey).toByteArray());
  setTabbedView(settings.value(kTabbedViewKey, false).toBool());
  show();
}

bool CMainFrame::isTabbedView() const { return m_mdiArea->viewMode() == QMdiArea::TabbedView; }

void CMainFrame::setTabbedView(bool tabbed, bool fitLarge) {
  QSettings().setValue(kTabbedViewKey, tabbed);
  if (tabbed == isTabbedView()) return;
  m_mdiArea->setViewMode(tabbed ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
  if (!tabbed) {
    // Back to windows: each one where the cascade puts it, the photo fitted as it was added.
    m_mdiArea->cascadeSubWindows();
    return;
  }
  m_mdiArea->setDocumentMode(true);
  m_mdiArea->setTabsClosable(true);
  m_mdiArea->setTabsMovable(true);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  for (CDibView* view : views())
    if (fitLarge && !view->imageFits()) view->zoomToFit();
}

void CMainFrame::closeDocument(CDibDoc* doc) {
  if (!gui::maybeSave(this, doc)) return;
  doc->setModified(false); // answered: its windows close without asking again
  for (CDibView* view : viewsOf(doc))
    if (auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget())) sub->close();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Close) return QMainWindow::eventFilter(watched, event);
  auto* sub = qobject_cast<QMdiSubWindow*>(watched);
  auto* view = sub != nullptr ? qobject_cast<CDibView*>(sub->widget()) : nullptr;
  // The last window of a modified document asks whether to save it.
  if (view != nullptr && viewsOf(view->document()).size() == 1 && !gui::maybeSave(this, view->document())) {
    event->ignore();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (!m_discardQuestion.empty() &&
      platform::showMessage(this, {m_discardQuestion, "", platform::MessageIcon::Warning},
                            platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes) {
    event->ignore();
    return;
  }
  m_mdiArea->closeAllSubWindows();
  if (!m_mdiArea->subWindowList().isEmpty()) {
    event->ignore(); // a document asked to stay open
    return;
  }
  QSettings settings; // the next start opens where this one ends
  settings.setValue(kGeometryKey, saveGeometry());
  settings.setValue(kStateKey, saveState());
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) emit openRequested(url.toLocalFile());
  event->acceptProposedAction();
}
