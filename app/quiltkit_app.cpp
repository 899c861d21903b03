// SPDX-License-Identifier: MIT
// The application object: start-up, documents, and the application's commands.
#include "app/quiltkit_app.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSettings>
#include <QStatusBar>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/about_dialog.h"
#include "app/instance_channel.h"
#include "app/main_frame.h"
#include "gui/frame_file_name.h"
#include "gui/frame_ratio.h"
#include "gui/open_failure.h"
#include "gui/photo_folder.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "gui/widgets/document_prompts.h"
#include "gui/widgets/qt_clipboard.h"
#include "pixels/bitmap_encoder.h"
#include "platform/widgets/qt_file_names.h"
#include "platform/widgets/qt_message_box.h"
#include "platform/widgets/qt_wait_cursor.h"
#include "project/widgets/preferences_dialog.h"

namespace {

// Both dialogs list this filter first and kAllFilter after it, so a dialog opens showing JPEG
// files only.
constexpr const char* kJpegFilter = "JPEG Files (*.jpg *.jpeg *.jpe *.jfif)"; // filter of the document type
constexpr const char* kJpegSuffix = "jpg";                   // added to a saved name typed without an extension
// Read with a default of true, so large images are fitted until the preference is turned off;
// Apply EXIF Orientation below also defaults to true, Snap Inward and Keep Frame to false.
constexpr const char* kFitLargeImagesKey = "fitLargeImages"; // QSettings key of the preference
constexpr const char* kApplyExifOrientationKey = "applyExifOrientation"; // QSettings key of the preference
// The stored key goes through gui::ratioChoiceByKey both when written and when read, so a value in
// the settings that names no choice comes back as whatever choice that function gives for it.
constexpr const char* kFrameRatioKey = "frameRatio";                     // QSettings key: the choice's key
// Read through gui::parseRatio; a missing or unparsable value gives 1:1.
constexpr const char* kCustomRatioKey = "frameRatioCustom";              // QSettings key: "W:H" of Custom...
constexpr const char* kSnapInwardKey = "snapFrameInward";                // QSettings key of the preference
constexpr const char* kCustomRatioTitle = "Frame Ratio";
constexpr const char* kCustomRatioPrompt = "Width to height of the frame (W:H):";
// %1 is filled with the text as typed, before trimming, so the message quotes exactly what the
// user entered.
constexpr const char* kNotARatio = "\"%1\" is not a ratio W:H of two whole numbers from 1 to 100000.";
constexpr const char* kAllFilter = "All Files (*)";       // offered after it, as the open dialog does
constexpr const char* kSaveFrameTitle = "Save Frame As";  // title of the Save Frame As dialog
// Holds absolute paths, newest first, at most CMainFrame::kRecentFileCount of them (see
// addRecentFile).
constexpr const char* kRecentFilesKey = "recentFileList"; // QSettings key of the recent-file list
constexpr const char* kFrameSaved = "Frame saved as %1";  // the status bar after Save Frame
constexpr const char* kNoNextPhoto = "No photo after this one in its folder";
constexpr const char* kNoPreviousPhoto = "No photo before this one in its folder";
constexpr const char* kKeepFrameKey = "keepFrame";       // QSettings key: Next Photo carries the frame over
constexpr const char* kPasteQualityKey = "pasteQuality"; // QSettings key: JPEG quality of pasted images' frames

// Returns an empty string when the dialog is cancelled; the empty directory argument leaves the
// starting folder to Qt.
QString openFileName(QWidget* parent) {
  return QFileDialog::getOpenFileName(parent, "Open", QString(), QString("%1;;%2").arg(kJpegFilter, kAllFilter),
                                      nullptr, QFileDialog::DontUseNativeDialog);
}

// The save dialog: a name typed without a JPEG extension ("out", "out.png")
// gets ".jpg" before the dialog checks whether the file exists, so that
// the question about replacing a file names the file written.
class JpegSaveDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // The line edit is looked up by its object name in Qt's own dialog; when it is not found, or is
  // empty, the typed name is passed on unchanged.
  void accept() override {
    if (auto* name = findChild<QLineEdit*>("fileNameEdit"); name != nullptr && !name->text().isEmpty()) {
      const QString typed = name->text();
      const QString named = QString::fromStdString(gui::jpegFileName(typed.toStdString()));
      // Set only when the name changes, so a name that already ends in a JPEG extension is left
      // exactly as typed.
      if (named != typed) name->setText(named);
    }
    QFileDialog::accept();
  }
};

// `path` is either a folder or a full proposed file name; only a file name is preselected, so a
// folder just opens the dialog there with an empty name. An empty string means cancelled.
QString saveFileName(QWidget* parent, const QString& title, const QString& path) {
  JpegSaveDialog dialog(parent, title, path, QString("%1;;%2").arg(kJpegFilter, kAllFilter));
  // The non-native dialog is required: JpegSaveDialog::accept finds its file name edit by object
  // name, which only Qt's own dialog has.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A second guard: Qt adds "jpg" to a name without any suffix, after accept has already handled
  // names with another suffix.
  dialog.setDefaultSuffix(kJpegSuffix);
  if (!path.isEmpty() && !QFileInfo(path).isDir()) dialog.selectFile(path);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// The directory current at start-up; empty when it cannot be had.
std::string currentDirectory() {
  // getcwd returns null when the path does not fit the buffer or cannot be had; the caller then
  // gets an empty string.
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

} // namespace

// The open and save functions are held in m_fileDialogs, and every command asks for file names
// through it rather than calling QFileDialog itself.
CQuiltkitApp::CQuiltkitApp() : m_fileDialogs{openFileName, saveFileName} {}

CQuiltkitApp::~CQuiltkitApp() {
  m_mainFrame.reset(); // takes the views, and with the last of each its document
  // Runs the pending deleteLater deletions now, while the application object still exists, instead
  // of leaving them to an event loop that may not run again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the documents they left
}

// The order matters: the main frame must exist before anything opens a document, the settings path
// before ReadSettingsFile, and the drop paths after it; program.cpp then connects the commands and
// opens the command-line files.
void CQuiltkitApp::start() {
  m_mainFrame = std::make_unique<CMainFrame>();
  CMainFrame* frame = m_mainFrame.get();
  connect(frame, &CMainFrame::openRequested, this, &CQuiltkitApp::openWindowFile);
  connect(frame, &CMainFrame::frameRatioChosen, this, &CQuiltkitApp::setFrameRatio);
  connect(frame, &CMainFrame::customFrameRatioRequested, this, &CQuiltkitApp::chooseCustomFrameRatio);
  connect(frame, &CMainFrame::defineValuesChanged, this, &CQuiltkitApp::setDefineValues);
  frame->setRecentFiles(recentFiles());
  frame->setRatioChoice(frameRatio(), customFrameRatio());
  frame->showAtKeptGeometry();
  // currentDirectory gives an empty string when the working directory cannot be read.
  m_startDirectory = project::startDirectory(currentDirectory());
  // quiltkit.inf in the start directory when there is one, else in the user's configuration folder.
  m_szSettingsPath = project::settingsFilePath(
      m_startDirectory, project::configurationHome(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
      [](const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); });
  ReadSettingsFile();
  // Made after ReadSettingsFile so the drop files are named from the settings just read.
  m_szDropPath = project::makeDropPaths(project::folderOf(m_szSettingsPath), *this); // beside the settings file
  m_instances = std::make_unique<InstanceServer>();
  // Connected before listen, so a request that arrives as soon as the server listens already has
  // its handler.
  connect(m_instances.get(), &InstanceServer::filesRequested, this, &CQuiltkitApp::openRequestedFiles);
  m_instances->listen();
}

// An empty list counts as success: starting with no files just shows the empty window.
bool CQuiltkitApp::openFiles(const std::vector<std::string>& files) {
  // Every file that opens is shown; the start fails only when none of them did.
  return files.empty() || openAll(files) > 0;
}

// Failures are collected and shown together, so five files that fail give one message box, not
// five.
int CQuiltkitApp::openAll(const std::vector<std::string>& files) {
  std::vector<gui::OpenFailure> failures;
  int opened = 0;
  for (const std::string& file : files)
    if (openDocument(file, failures) != nullptr) ++opened;
  showOpenFailures(failures);
  return opened;
}

void CQuiltkitApp::showOpenFailures(const std::vector<gui::OpenFailure>& failures) {
  if (!failures.empty())
    platform::showMessage(m_mainFrame.get(), {gui::openFailureText(failures), "", platform::MessageIcon::Error});
}

// An empty question means the main window closes without asking; any unsaved frame in the list
// makes it ask first.
void CQuiltkitApp::frameListChanged() {
  m_mainFrame->setDiscardQuestion(m_frameList.unsaved() ? m_frameList.discardQuestion() : std::string());
}

// The paths come from another instance as text and are turned into file-system names; the window
// is then brought to the front so the user sees what opened.
void CQuiltkitApp::openRequestedFiles(const QStringList& files) {
  std::vector<std::string> paths;
  for (const QString& file : files) paths.push_back(platform::encodeFileName(file));
  openAll(paths);
  m_mainFrame->raise();
  m_mainFrame->activateWindow();
}

void CQuiltkitApp::openWindowFile(const QString& path) {
  // openFile gives null both when the file failed and when its decode was cancelled, and either
  // way the entry leaves the recent list; removeAll only drops an exact string match.
  if (openFile(platform::encodeFileName(path)) == nullptr) removeRecentFile(path); // it no longer opens
}

// An empty list when the key has never been written.
QStringList CQuiltkitApp::recentFiles() const { return QSettings().value(kRecentFilesKey).toStringList(); }

void CQuiltkitApp::addRecentFile(const QString& path) {
  // Example: list [a, b, c] and adding b gives [b, a, c]; a ninth new path pushes the oldest one
  // out.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList files = recentFiles();
  files.removeAll(absolute);
  files.prepend(absolute);
  while (files.size() > CMainFrame::kRecentFileCount) files.removeLast();
  QSettings().setValue(kRecentFilesKey, files);
  // The list is stored even when there is no main window yet; the menu is only refreshed when
  // there is one.
  if (m_mainFrame) m_mainFrame->setRecentFiles(files);
}

void CQuiltkitApp::removeRecentFile(const QString& path) {
  QStringList files = recentFiles();
  files.removeAll(path);
  QSettings().setValue(kRecentFilesKey, files);
  if (m_mainFrame) m_mainFrame->setRecentFiles(files);
}

QPrinter* CQuiltkitApp::printer() {
  // Created on first use and kept, so choices made in Page Setup stay for later printing.
  if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return m_printer.get();
}

CDibDoc* CQuiltkitApp::openFile(const std::string& path) {
  std::vector<gui::OpenFailure> failures;
  CDibDoc* doc = openDocument(path, failures);
  showOpenFailures(failures);
  return doc;
}

CDibDoc* CQuiltkitApp::openDocument(const std::string& path, std::vector<gui::OpenFailure>& failures) {
  // Made absolute and normalised so that "./x/../a.jpg" and "a.jpg" from the same working
  // directory match the path an open document keeps.
  const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
  for (CDibDoc* doc : m_documents) { // an open document is shown again, not opened twice
    // A document whose windows are all gone makes showDocument return false, and the file is then
    // opened anew.
    if (doc->path() != absolute || !m_mainFrame->showDocument(doc)) continue;
    // Showing an open file again still moves it to the top of the recent list.
    addRecentFile(doc->filePath());
    return doc;
  }
  const std::shared_ptr<CDibDoc> doc = CDibDoc::create(documentOptions());
  // Connected before openFile, so a path change emitted while opening also reaches the recent
  // list.
  connect(doc.get(), &CDibDoc::filePathChanged, this, &CQuiltkitApp::addRecentFile);
  // The fit room is passed only with the Fit Large Images preference; an empty size means open at
  // full size.
  if (!doc->openFile(absolute, fitLargeImages() ? m_mainFrame->fitRoom() : QSize())) {
    if (!doc->loadFailure().isEmpty()) // a cancelled decode is no failure
      failures.push_back({platform::decodeFileName(std::filesystem::path(path).filename().string()).toStdString(),
                          doc->loadFailure().toStdString()});
    return nullptr;
  }
  // Registered only after a successful open, so m_documents holds only documents with a window.
  registerDocument(doc.get());
  m_mainFrame->addView(new CDibView(doc), fitLargeImages());
  return doc.get();
}

void CQuiltkitApp::registerDocument(CDibDoc* doc) {
  m_documents.push_back(doc);
  // Removed when destroyed, so the loops over m_documents (applyOptions, openDocument) never reach
  // a deleted document.
  connect(doc, &QObject::destroyed, this, [this, doc] { std::erase(m_documents, doc); });
}

void CQuiltkitApp::pasteImage() {
  platform::GlobalHandle bitmap;
  std::optional<platform::Message> failure;
  {
    // The wait cursor covers only the clipboard read, so any message that follows shows the normal
    // cursor.
    platform::WaitCursor wait;
    bitmap = gui::clipboardBitmap(QApplication::clipboard()->mimeData(), &failure);
  }
  // A message and a bitmap can both come back: the message is shown first and the paste still goes
  // on.
  if (failure) platform::showMessage(m_mainFrame.get(), *failure);
  if (bitmap == nullptr) return;
  const std::shared_ptr<CDibDoc> doc = CDibDoc::create(documentOptions());
  if (!gui::showResult(m_mainFrame.get(), doc->makePasted(bitmap))) return;
  registerDocument(doc.get());
  m_mainFrame->addView(new CDibView(doc), fitLargeImages());
}

int CQuiltkitApp::pasteQuality() const {
  const int quality = QSettings().value(kPasteQualityKey, pixels::kDefaultPasteQuality).toInt();
  return quality >= pixels::kMinQuality && quality <= pixels::kMaxQuality ? quality : pixels::kDefaultPasteQuality;
}

void CQuiltkitApp::setPasteQuality(int quality) {
  QSettings().setValue(kPasteQualityKey, quality);
  applyOptions();
}

// A second window on the same document: both views share it through shared_from_this; the window
// is not fitted.
void CQuiltkitApp::newWindow(CDibDoc* doc) { m_mainFrame->addView(new CDibView(doc->shared_from_this())); }

namespace {

// The name a frame of `doc` is proposed to be saved as, in `folder` (beside the photo when empty).
std::string proposedFrameName(const CDibDoc* doc, const std::string& folder) {
  // A pasted image has no path, so its title, encoded as a file name, stands for it; the existence
  // callback lets the proposal step past names already taken.
  const std::string image = doc->path().empty() ? platform::encodeFileName(doc->title()) : doc->path();
  return gui::proposedFramePath(image, folder, doc->m_frame.width, doc->m_frame.height,
                                [](const std::string& candidate) { return std::filesystem::exists(candidate); });
}

} // namespace

// The folder is remembered only after a successful save, so Save Frame writes into it from then on
// without a dialog.
void CQuiltkitApp::saveFrameAs(CDibDoc* doc) {
  const std::string proposed = proposedFrameName(doc, m_szFrameFolder);
  const QString path = m_fileDialogs.save(m_mainFrame.get(), kSaveFrameTitle, platform::decodeFileName(proposed));
  if (path.isEmpty()) return;
  const std::string destination = platform::encodeFileName(path);
  if (gui::saveFrameTo(m_mainFrame.get(), doc, destination)) m_szFrameFolder = gui::folderOf(destination);
}

void CQuiltkitApp::showNeighbourPhoto(CDibView* view, int step) {
  CDibDoc* doc = view->document();
  const std::string shown = doc->path();
  const std::string next = gui::neighbourPhoto(shown, step);
  // With no neighbour the document is untouched; only the status bar says so.
  if (next.empty()) {
    m_mainFrame->statusBar()->showMessage(step > 0 ? kNoNextPhoto : kNoPreviousPhoto);
    return;
  }
  // Asked only once there is a photo to go to.
  if (!gui::mayLeaveFrame(m_mainFrame.get(), doc)) return;
  std::optional<transform::FrameRect> kept;
  // Taken before the open, since loading the next photo replaces the frame.
  if (keepFrame()) kept = view->editor().frame();
  const QSize room = fitLargeImages() ? m_mainFrame->fitRoom() : QSize();
  // When the next photo fails to open the shown one is reopened; when that fails too, the views
  // are left as they are.
  if (!gui::openWithProgress(m_mainFrame.get(), doc, next, room) &&
      !gui::openWithProgress(m_mainFrame.get(), doc, shown, room))
    return;
  // Every window of the document shows the new photo, but only the window that asked keeps the
  // frame it had.
  for (CDibView* v : m_mainFrame->viewsOf(doc)) v->showNewPhoto(v == view ? kept : std::nullopt);
}

bool CQuiltkitApp::keepFrame() const { return QSettings().value(kKeepFrameKey, false).toBool(); }

void CQuiltkitApp::setKeepFrame(bool keep) { QSettings().setValue(kKeepFrameKey, keep); }

void CQuiltkitApp::saveFrameQuickly(CDibDoc* doc) {
  // Until a frame has been saved through the dialog there is no folder, so the first quick save
  // asks for a name.
  if (m_szFrameFolder.empty()) {
    saveFrameAs(doc);
    return;
  }
  const std::string destination = proposedFrameName(doc, m_szFrameFolder);
  // An empty name means none could be proposed; nothing is written and no message is shown.
  if (destination.empty() || !gui::saveFrameTo(m_mainFrame.get(), doc, destination)) return;
  m_mainFrame->statusBar()->showMessage(
      QString(kFrameSaved).arg(platform::decodeFileName(std::filesystem::path(destination).filename().string())));
}

// A snapshot of every preference a document uses, read afresh from QSettings and the settings
// fields on each call.
gui::DocumentOptions CQuiltkitApp::documentOptions() const {
  gui::DocumentOptions options;
  options.write = writeOptions();
  options.DropLogo = DropLogo;
  options.DropLegend = DropLegend;
  options.m_szDropPath = m_szDropPath;
  options.m_bBlockGrid = m_bBlockGrid;
  options.m_bEndpointSnap = m_bEndpointSnap;
  options.DefineFrame = DefineFrame;
  options.m_define = m_define;
  options.applyExifOrientation = applyExifOrientation();
  options.frameRatio = frameRatio();
  options.customRatio = customFrameRatio();
  options.snapInward = snapFrameInward();
  options.pasteQuality = pasteQuality();
  return options;
}

// The setters call this after storing a value, so open documents follow the change at once.
void CQuiltkitApp::applyOptions() {
  const gui::DocumentOptions options = documentOptions();
  for (CDibDoc* doc : m_documents) doc->setOptions(options);
}

void CQuiltkitApp::setDefineValues(const gui::DefineFrameValues& values) {
  m_define = values;
  applyOptions();
}

bool CQuiltkitApp::fitLargeImages() const { return QSettings().value(kFitLargeImagesKey, true).toBool(); }

void CQuiltkitApp::setFitLargeImages(bool fit) { QSettings().setValue(kFitLargeImagesKey, fit); }

std::string CQuiltkitApp::frameRatio() const {
  return gui::ratioChoiceByKey(QSettings().value(kFrameRatioKey).toString().toStdString()).key;
}

// Stored first, so frameRatio() and documentOptions() below already read the new choice; only the
// active view is refitted here.
void CQuiltkitApp::setFrameRatio(const std::string& key) {
  QSettings().setValue(kFrameRatioKey, QString::fromStdString(gui::ratioChoiceByKey(key).key));
  applyOptions();
  m_mainFrame->setRatioChoice(frameRatio(), customFrameRatio());
  if (CDibView* view = m_mainFrame->activeView()) {
    view->applyRatio(); // the frame takes the ratio chosen
    view->activate();   // the frame text names the ratio kept
  }
}

gui::FrameRatio CQuiltkitApp::customFrameRatio() const {
  // 1:1 is also the custom ratio the main window starts with.
  return gui::parseRatio(QSettings().value(kCustomRatioKey).toString().toStdString()).value_or(gui::FrameRatio{1, 1});
}

void CQuiltkitApp::chooseCustomFrameRatio() {
  bool ok = false;
  const QString text =
      QInputDialog::getText(m_mainFrame.get(), kCustomRatioTitle, kCustomRatioPrompt, QLineEdit::Normal,
                            QString::fromStdString(gui::ratioText(customFrameRatio())), &ok);
  if (!ok) return;
  // Trimmed, so " 3:2 " parses the same as "3:2".
  const std::optional<gui::FrameRatio> ratio = gui::parseRatio(text.trimmed().toStdString());
  if (!ratio) {
    platform::showMessage(m_mainFrame.get(),
                          {QString(kNotARatio).arg(text).toStdString(), "", platform::MessageIcon::Warning});
    return;
  }
  QSettings().setValue(kCustomRatioKey, QString::fromStdString(gui::ratioText(*ratio)));
  // Goes through setFrameRatio even when Custom was already the choice, so the new W:H reaches the
  // documents and the active view.
  setFrameRatio("custom");
}

bool CQuiltkitApp::snapFrameInward() const { return QSettings().value(kSnapInwardKey, false).toBool(); }

void CQuiltkitApp::setSnapFrameInward(bool inward) {
  QSettings().setValue(kSnapInwardKey, inward);
  applyOptions();
}

bool CQuiltkitApp::applyExifOrientation() const { return QSettings().value(kApplyExifOrientationKey, true).toBool(); }

void CQuiltkitApp::setApplyExifOrientation(bool apply) {
  QSettings().setValue(kApplyExifOrientationKey, apply);
  applyOptions(); // files opened from now on follow it; open documents keep their orientation
}

// Uses the path fixed in start(); called there before the drop paths are made.
void CQuiltkitApp::ReadSettingsFile() { project::ReadSettingsFile(m_szSettingsPath, *this); }

int CQuiltkitApp::WriteSettingsFile() { return project::WriteSettingsFile(m_szSettingsPath, *this); }

void CQuiltkitApp::fileNew() {
  const std::shared_ptr<CDibDoc> doc = CDibDoc::create(documentOptions());
  // An empty document has no file; it gets a window like any other but is not fitted.
  doc->makeEmpty();
  registerDocument(doc.get());
  m_mainFrame->addView(new CDibView(doc));
}

void CQuiltkitApp::fileOpen() {
  const QString path = m_fileDialogs.open(m_mainFrame.get());
  // An empty path means the dialog was cancelled.
  if (!path.isEmpty()) openFile(platform::encodeFileName(path));
}

void CQuiltkitApp::printSetup() {
  QPageSetupDialog dialog(printer(), m_mainFrame.get());
  dialog.exec();
}

void CQuiltkitApp::about() {
  CAboutDlg dialog(m_mainFrame.get());
  dialog.exec();
}

void CQuiltkitApp::OnPreferences() {
  // Only DropLogo, DefineFrame and the paste quality are copied back here, and only on OK.
  CPreferencesDlg dialog(*this, m_szSettingsPath, m_mainFrame.get());
  dialog.setPasteQuality(pasteQuality());
  if (dialog.exec() == QDialog::Accepted) {
    DropLogo = dialog.m_bDropLogo;
    DefineFrame = dialog.m_bDefineFrame;
    // Written straight to QSettings rather than through setPasteQuality, since applyOptions runs
    // once below either way.
    QSettings().setValue(kPasteQualityKey, dialog.pasteQuality());
  }
  m_szDropPath = project::makeDropPaths(project::folderOf(m_szSettingsPath), *this); // Load may name other files
  applyOptions(); // the dialog's Load and Save may have changed the preferences either way
}

void CQuiltkitApp::toggleBlockGrid() {
  // XOR with 1 flips a 0/1 flag; applyOptions then hands the new value to every open document.
  m_bBlockGrid ^= 1;
  applyOptions(); // repaints every view
}

void CQuiltkitApp::toggleEndpointSnap() {
  m_bEndpointSnap ^= 1;
  applyOptions();
}
