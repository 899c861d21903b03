// SPDX-License-Identifier: MIT
// The image document: loading, the bitmap, Save Frame As and the drop options.
#include "gui/widgets/dib_doc.h"

#include <QFileInfo>
#include <QMdiSubWindow>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "gui/widgets/dib_view.h"
#include "gui/widgets/qt_bitmap.h"
#include "pixels/bitmap_load_job.h"
#include "pixels/bitmap_loader.h"
#include "pixels/packed_bitmap.h"
#include "platform/message_box.h"
#include "platform/widgets/qt_wait_cursor.h"
#include "project/save_frame.h"
#include "transform/drivers.h"

namespace {

constexpr const char* kTooLarge = "Image is too large";  // a bitmap no image has
constexpr const char* kCannotLoad = "Cannot load image"; // the file gave no bitmap
constexpr const char* kCannotSave = "Cannot save image"; // a step of Save Frame As failed
constexpr const char* kPastedImage =
    "This image was pasted from the clipboard and has no JPEG file on disk. Quiltkit saves frames of JPEG "
    "files only; the file on disk was left as it is.";
constexpr const char* kReloadQuestion = "\n\nReload it from the disk?";
constexpr const char* kDamagedQuestion = "%1 is damaged: %2\n\nWrite the frame anyway, with the damaged blocks grey?";
constexpr const char* kDamagedMark = " [damaged]"; // after the title of a damaged document's windows
constexpr const char* kNewDocumentName = "JPG";    // new documents are JPG1, JPG2, ...
constexpr const char* kSaveChanges = "Save changes to %1?";
constexpr const char* kLeaveFrame = "The frame of %1 is not saved. Show the next photo anyway?";
constexpr int kLogo = 0; // drop path index of the logo

int newDocumentCount = 0; // documents made by File New so far

} // namespace

CDibDoc::CDibDoc(const gui::DocumentOptions& options)
    : m_bDropLogo(options.DropLogo), m_nDropLegend(options.DropLegend), m_options(options) {}

CDibDoc::~CDibDoc() {
  m_pLoadJob.reset(); // cancels and joins the worker before anything else goes
  freeBitmap();
}

void CDibDoc::setFilePath(const QString& path) {
  m_strPathName = QFileInfo(path).absoluteFilePath();
  m_strTitle = QFileInfo(path).fileName();
  updateViewTitles();
  emit filePathChanged(m_strPathName);
}

void CDibDoc::updateViews() {
  for (CDibView* view : m_views) view->viewport()->update();
}

void CDibDoc::setOptions(const gui::DocumentOptions& options) {
  m_options = options;
  updateViews();
}

void CDibDoc::makeEmpty() { m_strTitle = QString("%1%2").arg(kNewDocumentName).arg(++newDocumentCount); }

bool CDibDoc::openFile(const QString& path, QSize fitRoom) {
  cancelLoad();
  pixels::BitmapLoadResult loaded;
  {
    platform::WaitCursor wait;
    const QByteArray file = path.toLocal8Bit();
    m_fileIdentity = project::readFileIdentity(file.constData()); // before the decoder reads it
    loaded = pixels::LoadBitmap(file.constData(), {fitRoom.width(), fitRoom.height()});
    pixels::showLoadFailure(loaded);
    if (loaded.imageWidth > 0) { // the decoder started
      m_nBlockWidth = loaded.blockWidth;
      m_nBlockHeight = loaded.blockHeight;
    }
    m_damage = QString::fromStdString(loaded.damage);
    ReplaceBitmap(loaded.bitmap);
    if (loaded.bitmap != nullptr) {
      m_nBitmapScale = loaded.scale;
      m_nImageWidth = loaded.imageWidth; // kept by InitBitmapData while the bitmap is scaled
      m_nImageHeight = loaded.imageHeight;
    }
    InitBitmapData();
    if (m_hBitmap != nullptr && m_options.applyExifOrientation)
      orientBitmap(transform::orientationKind(transform::fileOrientationTag(file.constData())));
  }
  if (m_hBitmap == nullptr) {
    platform::messageBox(kCannotLoad, "", platform::MessageIcon::Information);
    return false;
  }
  setFilePath(path);
  setModified(false);
  if (m_nBitmapScale > 1) startFullLoad();
  return true;
}

void CDibDoc::startFullLoad() {
  const int load = ++m_nLoadCount;
  m_pLoadJob = std::make_unique<pixels::BitmapLoadJob>(m_strPathName.toLocal8Bit().toStdString(), [this, load] {
    // On the worker thread: the result is taken on the document's thread
    // (the call is dropped when the document is deleted first).
    QMetaObject::invokeMethod(
        this,
        [this, load] {
          if (load == m_nLoadCount && m_pLoadJob != nullptr) takeFullBitmap();
        },
        Qt::QueuedConnection);
  });
  emit loadingChanged(true);
}

void CDibDoc::takeFullBitmap() {
  pixels::BitmapLoadResult loaded = m_pLoadJob->take();
  m_pLoadJob.reset();
  if (loaded.bitmap == nullptr) {
    pixels::showLoadFailure(loaded); // the scaled bitmap stays
  } else {
    if (!loaded.damage.empty() && !isDamaged()) {
      m_damage = QString::fromStdString(loaded.damage);
      updateViewTitles();
    }
    installBitmap(turnedToShown(loaded.bitmap)); // in the orientation the scaled one is shown in
    m_nBitmapScale = 1;
    InitBitmapData();
  }
  emit loadingChanged(false);
}

bool CDibDoc::waitForFullBitmap() {
  if (m_pLoadJob == nullptr) return m_nBitmapScale == 1;
  {
    platform::WaitCursor wait;
    takeFullBitmap();
  }
  return m_nBitmapScale == 1;
}

void CDibDoc::cancelLoad() {
  if (m_pLoadJob == nullptr) return;
  m_pLoadJob.reset();
  emit loadingChanged(false);
}

void CDibDoc::freeBitmap() {
  m_storedRows = QImage();
  if (m_pPacked != nullptr) platform::globalUnlock(m_hBitmap);
  m_pPacked = nullptr;
  platform::globalFree(m_hBitmap);
  m_hBitmap = nullptr;
}

void CDibDoc::ReplaceBitmap(platform::GlobalHandle bitmap) {
  cancelLoad(); // a pasted or reloaded bitmap replaces the one still loading
  freeBitmap();
  m_hBitmap = bitmap;
  m_nBitmapScale = 1;
  m_orientation = transform::TransformNone; // a new bitmap is shown as it comes
  m_history.clear();                        // the steps were of the picture before
  emit historyChanged();
  emit orientationChanged();
}

void CDibDoc::InitBitmapData() {
  m_pPalette.clear();
  if (m_hBitmap == nullptr) return;
  const auto* packed = static_cast<const uint8_t*>(platform::globalLock(m_hBitmap));
  m_pPacked = packed;
  const bool fits = packed != nullptr && pixels::BitmapFits(packed, platform::globalSize(m_hBitmap));
  if (fits && (pixels::BitmapWidth(packed) > INT_MAX || pixels::BitmapHeight(packed) > INT_MAX)) {
    freeBitmap(); // top-down rows, or a size no image has
    platform::messageBox(kTooLarge, "", platform::MessageIcon::Information);
    emit bitmapChanged();
    return;
  }
  if (fits) {
    if (m_nBitmapScale == 1) { // a scaled bitmap keeps the image size of the file's header
      m_nImageWidth = int(pixels::BitmapWidth(packed));
      m_nImageHeight = int(pixels::BitmapHeight(packed));
    }
    pixels::CreateBitmapPalette(packed, m_pPalette);
    m_storedRows = gui::storedRows(packed);
  }
  if (m_storedRows.isNull()) freeBitmap(); // a bitmap that cannot be shown is dropped silently
  emit bitmapChanged();
}

bool CDibDoc::fileStillShown() {
  if (!m_fileIdentity.known) return true;
  const std::string path = m_strPathName.toStdString();
  int error = 0;
  const project::FileState state = project::checkFileIdentity(path, m_fileIdentity, &error);
  if (state == project::FileState::Same) return true;
  const std::string text = project::fileStateMessage(path, state, error);
  if (state == project::FileState::Unreadable) {
    platform::messageBox(text.c_str(), "", platform::MessageIcon::Warning);
    return false;
  }
  const std::string question = text + kReloadQuestion;
  if (platform::messageBoxAsk(question.c_str(), "", platform::MessageIcon::Warning, platform::MessageButtons::YesNo) ==
      platform::MessageAnswer::Yes)
    openFile(m_strPathName);
  return false;
}

bool CDibDoc::writeDespiteDamage() {
  if (!isDamaged()) return true;
  const QByteArray question = QString(kDamagedQuestion).arg(m_strTitle, m_damage).toUtf8();
  return platform::messageBoxAsk(question.constData(), "", platform::MessageIcon::Warning,
                                 platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
}

bool CDibDoc::saveFrame(const QString& path) {
  if (isModified()) { // the shown bitmap came from the clipboard, not from the file
    platform::messageBox(kPastedImage, "", platform::MessageIcon::Information);
    return false;
  }
  if (!fileStillShown()) return false;
  transform::WriteOptions writeOptions = m_options.write;
  if (isDamaged()) {
    writeOptions.acceptDamaged = writeDespiteDamage();
    if (!writeOptions.acceptDamaged) {
      platform::messageBox(kCannotSave, "", platform::MessageIcon::Information);
      return false;
    }
  }
  bool ok;
  {
    platform::WaitCursor wait;
    project::FrameCut cut{.source = m_strPathName.toStdString(), .frame = frame()};
    // The saved frame has the grid as shown.
    const int blockWidth = cut.frame.gridAcross().block, blockHeight = cut.frame.gridDown().block;
    if (m_bDropLogo) cut.logo = gui::dropFileFor(m_options, kLogo, blockWidth, blockHeight);
    if (m_nDropLegend > 0) cut.legend = gui::dropFileFor(m_options, m_nDropLegend, blockWidth, blockHeight);
    // What is saved is what was shown: upright, with a thumbnail of the frame.
    writeOptions.uprightTag = true;
    writeOptions.thumbnail = transform::ThumbnailPolicy::Remake;
    ok = project::saveFrame(cut, path.toStdString(), writeOptions);
  }
  setModified(false);
  if (!ok) platform::messageBox(kCannotSave, "", platform::MessageIcon::Information);
  if (ok) m_history.setClean(); // the frame as it stands is saved
  return ok;
}

bool CDibDoc::maybeSave() {
  if (!isModified()) return true;
  const QByteArray question = QString(kSaveChanges).arg(m_strTitle).toUtf8();
  switch (platform::messageBoxAsk(question.constData(), "", platform::MessageIcon::Warning,
                                  platform::MessageButtons::YesNoCancel)) {
    case platform::MessageAnswer::Yes: return saveFrame(m_strPathName);
    case platform::MessageAnswer::No: return true;
    default: return false;
  }
}

bool CDibDoc::mayLeaveFrame() {
  if (m_history.isClean()) return true;
  const QByteArray question = QString(kLeaveFrame).arg(m_strTitle).toUtf8();
  return platform::messageBoxAsk(question.constData(), "", platform::MessageIcon::Warning,
                                 platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
}

void CDibDoc::close() {
  if (!maybeSave()) return;
  setModified(false); // answered: the views close without asking again
  const std::vector<CDibView*> views = m_views;
  for (CDibView* view : views)
    if (auto* window = qobject_cast<QMdiSubWindow*>(view->parentWidget())) window->close();
}

void CDibDoc::addView(CDibView* view) {
  m_views.push_back(view);
  m_viewKeys.push_back(m_nNextViewKey++);
  updateViewTitles();
}

void CDibDoc::updateViewTitles() {
  const QString mark = isDamaged() ? kDamagedMark : "";
  for (size_t i = 0; i < m_views.size(); ++i)
    m_views[i]->setWindowTitle((m_views.size() == 1 ? m_strTitle : QString("%1:%2").arg(m_strTitle).arg(i + 1)) + mark);
}

int CDibDoc::viewKey(const CDibView* view) const {
  for (size_t i = 0; i < m_views.size(); ++i)
    if (m_views[i] == view) return m_viewKeys[i];
  return -1;
}

void CDibDoc::removeView(CDibView* view) {
  const int key = viewKey(view);
  if (key >= 0) {
    m_history.forgetView(key); // the frame its steps would put back is gone
    m_viewKeys.erase(m_viewKeys.begin() + (std::find(m_views.begin(), m_views.end(), view) - m_views.begin()));
    std::erase(m_views, view);
    emit historyChanged();
  }
  updateViewTitles();
  if (!m_views.empty()) return;
  emit closed();
  deleteLater();
}
