// The application object: start-up, documents, and the application's commands.
#include "app/quiltkit_app.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSettings>

#include <unistd.h>

#include <climits>

#include "app/about_dialog.h"
#include "app/instance_channel.h"
#include "app/main_frame.h"
#include "gui/dib_doc.h"
#include "gui/dib_view.h"
#include "project/preferences_dialog.h"

namespace {

constexpr const char* kJpegFilter = "JPEG Files (*.jpg)"; // file dialog filter of the document type
constexpr const char* kFitLargeImagesKey = "fitLargeImages"; // QSettings key of the preference
constexpr const char* kAllFilter = "All Files (*)";      // offered after it, as the open dialog does

CQuiltkitApp* theApp = nullptr; // the single application object

QString openFileName(QWidget* parent) {
  return QFileDialog::getOpenFileName(parent, "Open", QString(), QString("%1;;%2").arg(kJpegFilter, kAllFilter),
                                      nullptr, QFileDialog::DontUseNativeDialog);
}

QString saveFileName(QWidget* parent, const QString& title, const QString& path) {
  return QFileDialog::getSaveFileName(parent, title, path, kJpegFilter, nullptr, QFileDialog::DontUseNativeDialog);
}

// The directory current at start-up; empty when it cannot be had.
std::string currentDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

} // namespace

CQuiltkitApp::CQuiltkitApp() : m_fileDialogs{openFileName, saveFileName} { theApp = this; }

CQuiltkitApp::~CQuiltkitApp() {
  m_pMainFrame.reset(); // takes the views with it
  while (!m_documents.empty()) delete m_documents.back(); // documents left without views
  theApp = nullptr;
}

CQuiltkitApp* CQuiltkitApp::instance() { return theApp; }

bool CQuiltkitApp::InitInstance(const QStringList& files) {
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
    if (OpenDocumentFile(file) == nullptr) return false;
  return true;
}

void CQuiltkitApp::openRequestedFiles(const QStringList& files) {
  for (const QString& file : files) OpenDocumentFile(file);
  m_pMainFrame->raise();
  m_pMainFrame->activateWindow();
}

QPrinter* CQuiltkitApp::printer() {
  if (!m_pPrinter) m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return m_pPrinter.get();
}

CDibDoc* CQuiltkitApp::OpenDocumentFile(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  for (CDibDoc* doc : m_documents) { // an open document is shown again, not opened twice
    if (doc->GetPathName() != absolute || doc->views().empty()) continue;
    m_pMainFrame->addRecentFile(absolute);
    m_pMainFrame->mdiArea()->setActiveSubWindow(
        qobject_cast<QMdiSubWindow*>(doc->views().front()->parentWidget()));
    return doc;
  }
  auto* doc = new CDibDoc;
  if (!doc->OnOpenDocument(path)) {
    delete doc;
    return nullptr;
  }
  auto* view = new CDibView(doc);
  m_pMainFrame->addView(view);
  if (fitLargeImages() && !view->imageFits()) view->OnZoomFit();
  return doc;
}

bool CQuiltkitApp::fitLargeImages() const { return QSettings().value(kFitLargeImagesKey, false).toBool(); }

void CQuiltkitApp::setFitLargeImages(bool fit) { QSettings().setValue(kFitLargeImagesKey, fit); }

void CQuiltkitApp::addDocument(CDibDoc* doc) { m_documents.push_back(doc); }

void CQuiltkitApp::removeDocument(CDibDoc* doc) { std::erase(m_documents, doc); }

std::string CQuiltkitApp::dropPathFor(int index, int blockWidth, int blockHeight) {
  project::DropPath& drop = m_szDropPath[size_t(index)];
  project::writeSizeTag(drop, blockWidth, blockHeight);
  return drop.path;
}

void CQuiltkitApp::ReadSettingsFile() { project::ReadSettingsFile(m_szSettingsPath, *this); }

int CQuiltkitApp::WriteSettingsFile() { return project::WriteSettingsFile(m_szSettingsPath, *this); }

void CQuiltkitApp::OnFileNew() {
  auto* doc = new CDibDoc;
  doc->OnNewDocument();
  m_pMainFrame->addView(new CDibView(doc));
}

void CQuiltkitApp::OnFileOpen() {
  const QString path = m_fileDialogs.open(m_pMainFrame.get());
  if (!path.isEmpty()) OpenDocumentFile(path);
}

void CQuiltkitApp::OnFilePrintSetup() {
  QPageSetupDialog dialog(printer(), m_pMainFrame.get());
  dialog.exec();
}

void CQuiltkitApp::OnAppAbout() {
  CAboutDlg dialog(m_pMainFrame.get());
  dialog.exec();
}

void CQuiltkitApp::OnPreferences() {
  CPreferencesDlg dialog(*this, m_szSettingsPath, m_pMainFrame.get());
  if (dialog.exec() != QDialog::Accepted) return;
  DropLogo = dialog.m_bDropLogo;
  DefineFrame = dialog.m_bDefineFrame;
}

void CQuiltkitApp::OnBlockGrid() {
  m_bBlockGrid ^= 1;
  for (CDibDoc* doc : m_documents) doc->UpdateAllViews();
}

void CQuiltkitApp::OnEndpointSnap() { m_bEndpointSnap ^= 1; }

