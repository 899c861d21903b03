// SPDX-License-Identifier: MIT
// The application object: start-up, documents, and the application's commands.
#include "app/quiltkit_app.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSettings>
#include <QStatusBar>

#include <unistd.h>

#include <climits>
#include <optional>

#include "app/about_dialog.h"
#include "app/instance_channel.h"
#include "app/main_frame.h"
#include "gui/frame_file_name.h"
#include "gui/frame_ratio.h"
#include "gui/photo_folder.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "platform/message_box.h"
#include "project/widgets/preferences_dialog.h"

namespace {

constexpr const char* kJpegFilter = "JPEG Files (*.jpg *.jpeg *.jpe *.jfif)"; // filter of the document type
constexpr const char* kJpegSuffix = "jpg";                   // added to a saved name typed without an extension
constexpr const char* kFitLargeImagesKey = "fitLargeImages"; // QSettings key of the preference
constexpr const char* kApplyExifOrientationKey = "applyExifOrientation"; // QSettings key of the preference
constexpr const char* kFrameRatioKey = "frameRatio";                     // QSettings key: the choice's key
constexpr const char* kCustomRatioKey = "frameRatioCustom";              // QSettings key: "W:H" of Custom...
constexpr const char* kSnapInwardKey = "snapFrameInward";                // QSettings key of the preference
constexpr const char* kCustomRatioTitle = "Frame Ratio";
constexpr const char* kCustomRatioPrompt = "Width to height of the frame (W:H):";
constexpr const char* kNotARatio = "\"%1\" is not a ratio W:H of two whole numbers from 1 to 100000.";
constexpr const char* kAllFilter = "All Files (*)";      // offered after it, as the open dialog does
constexpr const char* kSaveFrameTitle = "Save Copy As";  // title of the Save Frame As dialog
constexpr const char* kFrameSaved = "Frame saved as %1"; // the status bar after Save Frame
constexpr const char* kNoNextPhoto = "No photo after this one in its folder";
constexpr const char* kNoPreviousPhoto = "No photo before this one in its folder";
constexpr const char* kKeepFrameKey = "keepFrame"; // QSettings key: Next Photo carries the frame over

CQuiltkitApp* theApp = nullptr; // the single application object

QString openFileName(QWidget* parent) {
  return QFileDialog::getOpenFileName(parent, "Open", QString(), QString("%1;;%2").arg(kJpegFilter, kAllFilter),
                                      nullptr, QFileDialog::DontUseNativeDialog);
}

QString saveFileName(QWidget* parent, const QString& title, const QString& path) {
  QFileDialog dialog(parent, title, path, QString("%1;;%2").arg(kJpegFilter, kAllFilter));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(kJpegSuffix);
  if (!path.isEmpty() && !QFileInfo(path).isDir()) dialog.selectFile(path);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// The directory current at start-up; empty when it cannot be had.
std::string currentDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

} // namespace

CQuiltkitApp::CQuiltkitApp() : m_fileDialogs{openFileName, saveFileName} { theApp = this; }

CQuiltkitApp::~CQuiltkitApp() {
  m_pMainFrame.reset();                                   // takes the views with it
  while (!m_documents.empty()) delete m_documents.back(); // documents left without views
  theApp = nullptr;
}

CQuiltkitApp* CQuiltkitApp::instance() { return theApp; }

bool CQuiltkitApp::start(const QStringList& files) {
  m_pMainFrame = std::make_unique<CMainFrame>();
  m_pMainFrame->show();
  m_szStartDirectory = project::startDirectory(currentDirectory());
  m_szSettingsPath = project::settingsFilePath(m_szStartDirectory);
  ReadSettingsFile();
  m_szDropPath = project::makeDropPaths(m_szStartDirectory, *this);
  m_pInstances = std::make_unique<InstanceServer>();
  connect(m_pInstances.get(), &InstanceServer::filesRequested, this, &CQuiltkitApp::openRequestedFiles);
  m_pInstances->listen();
  for (const QString& file : files)
    if (openFile(file) == nullptr) return false;
  return true;
}

void CQuiltkitApp::openRequestedFiles(const QStringList& files) {
  for (const QString& file : files) openFile(file);
  m_pMainFrame->raise();
  m_pMainFrame->activateWindow();
}

QPrinter* CQuiltkitApp::printer() {
  if (!m_pPrinter) m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return m_pPrinter.get();
}

CDibDoc* CQuiltkitApp::openFile(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  for (CDibDoc* doc : m_documents) { // an open document is shown again, not opened twice
    if (doc->filePath() != absolute || doc->views().empty()) continue;
    m_pMainFrame->addRecentFile(absolute);
    m_pMainFrame->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(doc->views().front()->parentWidget()));
    return doc;
  }
  auto* doc = new CDibDoc(documentOptions());
  connect(doc, &CDibDoc::filePathChanged, m_pMainFrame.get(), &CMainFrame::addRecentFile);
  if (!doc->openFile(path, fitLargeImages() ? m_pMainFrame->fitRoom() : QSize())) {
    delete doc;
    return nullptr;
  }
  registerDocument(doc);
  m_pMainFrame->addView(new CDibView(doc), fitLargeImages());
  return doc;
}

void CQuiltkitApp::registerDocument(CDibDoc* doc) {
  m_documents.push_back(doc);
  connect(doc, &CDibDoc::closed, this, [this, doc] { std::erase(m_documents, doc); });
}

void CQuiltkitApp::newWindow(CDibDoc* doc) { m_pMainFrame->addView(new CDibView(doc)); }

namespace {

// The name a frame of `doc` is proposed to be saved as, in `folder` (beside the photo when empty).
std::string proposedFrameName(const CDibDoc* doc, const std::string& folder) {
  const std::string image = doc->filePath().isEmpty() ? doc->title().toStdString() : doc->filePath().toStdString();
  return gui::proposedFramePath(
      image, folder, doc->m_frame.width, doc->m_frame.height,
      [](const std::string& candidate) { return QFileInfo::exists(QString::fromStdString(candidate)); });
}

} // namespace

void CQuiltkitApp::saveFrameAs(CDibDoc* doc) {
  const std::string proposed = proposedFrameName(doc, m_szFrameFolder);
  const QString path = m_fileDialogs.save(m_pMainFrame.get(), kSaveFrameTitle, QString::fromStdString(proposed));
  if (!path.isEmpty() && doc->saveFrame(path)) m_szFrameFolder = gui::folderOf(path.toStdString());
}

void CQuiltkitApp::showNeighbourPhoto(CDibView* view, int step) {
  CDibDoc* doc = view->document();
  const QString shown = doc->filePath();
  const std::string next = gui::neighbourPhoto(shown.toStdString(), step);
  if (next.empty()) {
    m_pMainFrame->statusBar()->showMessage(step > 0 ? kNoNextPhoto : kNoPreviousPhoto);
    return;
  }
  if (!doc->mayLeaveFrame()) return;
  std::optional<transform::FrameRect> kept;
  if (keepFrame()) kept = view->editor().frame();
  const QSize room = fitLargeImages() ? m_pMainFrame->fitRoom() : QSize();
  if (!doc->openFile(QString::fromStdString(next), room) && !doc->openFile(shown, room)) return;
  for (CDibView* v : doc->views()) v->showNewPhoto(v == view ? kept : std::nullopt);
  doc->updateViewTitles();
}

bool CQuiltkitApp::keepFrame() const { return QSettings().value(kKeepFrameKey, false).toBool(); }

void CQuiltkitApp::setKeepFrame(bool keep) { QSettings().setValue(kKeepFrameKey, keep); }

void CQuiltkitApp::saveFrameQuickly(CDibDoc* doc) {
  if (m_szFrameFolder.empty()) {
    saveFrameAs(doc);
    return;
  }
  const QString path = QString::fromStdString(proposedFrameName(doc, m_szFrameFolder));
  if (path.isEmpty() || !doc->saveFrame(path)) return;
  m_pMainFrame->statusBar()->showMessage(QString(kFrameSaved).arg(QFileInfo(path).fileName()));
}

gui::DocumentOptions CQuiltkitApp::documentOptions() const {
  gui::DocumentOptions options;
  options.write = project::writeOptions(*this);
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
  return options;
}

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

void CQuiltkitApp::setFrameRatio(const std::string& key) {
  QSettings().setValue(kFrameRatioKey, QString::fromStdString(gui::ratioChoiceByKey(key).key));
  applyOptions();
  m_pMainFrame->updateRatioChoice();
  if (CDibView* view = m_pMainFrame->activeView()) {
    view->applyRatio(); // the frame takes the ratio chosen
    view->activate();   // the frame text names the ratio kept
  }
}

gui::FrameRatio CQuiltkitApp::customFrameRatio() const {
  return gui::parseRatio(QSettings().value(kCustomRatioKey).toString().toStdString()).value_or(gui::FrameRatio{1, 1});
}

void CQuiltkitApp::chooseCustomFrameRatio() {
  bool ok = false;
  const QString text =
      QInputDialog::getText(m_pMainFrame.get(), kCustomRatioTitle, kCustomRatioPrompt, QLineEdit::Normal,
                            QString::fromStdString(gui::ratioText(customFrameRatio())), &ok);
  if (!ok) return;
  const std::optional<gui::FrameRatio> ratio = gui::parseRatio(text.trimmed().toStdString());
  if (!ratio) {
    const QByteArray message = QString(kNotARatio).arg(text).toUtf8();
    platform::messageBox(message.constData(), "", platform::MessageIcon::Warning);
    return;
  }
  QSettings().setValue(kCustomRatioKey, QString::fromStdString(gui::ratioText(*ratio)));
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

void CQuiltkitApp::ReadSettingsFile() { project::ReadSettingsFile(m_szSettingsPath, *this); }

int CQuiltkitApp::WriteSettingsFile() { return project::WriteSettingsFile(m_szSettingsPath, *this); }

void CQuiltkitApp::fileNew() {
  auto* doc = new CDibDoc(documentOptions());
  doc->makeEmpty();
  registerDocument(doc);
  m_pMainFrame->addView(new CDibView(doc));
}

void CQuiltkitApp::fileOpen() {
  const QString path = m_fileDialogs.open(m_pMainFrame.get());
  if (!path.isEmpty()) openFile(path);
}

void CQuiltkitApp::printSetup() {
  QPageSetupDialog dialog(printer(), m_pMainFrame.get());
  dialog.exec();
}

void CQuiltkitApp::about() {
  CAboutDlg dialog(m_pMainFrame.get());
  dialog.exec();
}

void CQuiltkitApp::OnPreferences() {
  CPreferencesDlg dialog(*this, m_szSettingsPath, m_pMainFrame.get());
  if (dialog.exec() == QDialog::Accepted) {
    DropLogo = dialog.m_bDropLogo;
    DefineFrame = dialog.m_bDefineFrame;
  }
  applyOptions(); // the dialog's Load and Save may have changed the preferences either way
}

void CQuiltkitApp::toggleBlockGrid() {
  m_bBlockGrid ^= 1;
  applyOptions(); // repaints every view
}

void CQuiltkitApp::toggleEndpointSnap() {
  m_bEndpointSnap ^= 1;
  applyOptions();
}
