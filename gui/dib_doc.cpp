// The image document: loading, the bitmap, Save Frame As and the drop options.
#include "gui/dib_doc.h"

#include <QFileInfo>
#include <QMdiSubWindow>

#include <climits>
#include <cstdio>
#include <string>

#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/bitmap_loader.h"
#include "gui/dib_view.h"
#include "gui/packed_bitmap.h"
#include "platform/message_box.h"
#include "platform/qt_bitmap.h"
#include "platform/qt_wait_cursor.h"
#include "transform/drivers.h"
#include "transform/pending_output.h"

namespace {

// The message texts shown in the information and question boxes below.
constexpr const char* kTooLarge = "Image is too large";  // string 4
constexpr const char* kCannotLoad = "Cannot load image"; // string 5
constexpr const char* kCannotSave = "Cannot save image"; // string 6
constexpr const char* kPastedImage =
    "This image was pasted from the clipboard and has no JPEG file on disk. Quiltkit saves frames of JPEG "
    "files only; the file on disk was left as it is.";
constexpr const char* kNewDocumentName = "JPG";         // new documents are JPG1, JPG2, ...
constexpr const char* kSaveCopyTitle = "Save Copy As";   // title of the Save Frame As dialog
constexpr const char* kSaveChanges = "Save changes to %1?";
constexpr const char* kTempPrefix = ".quiltkit-save-";  // the frame being saved, beside the destination
constexpr const char* kTempSuffix = ".jpg";
// A legend is dropped only when its index is above zero, so index 0 is left for the logo.
constexpr int kLogo = 0;                                // drop path index of the logo

// Shared by every document and never reset. It is raised before use, so the first new document is
// JPG1.
int newDocumentCount = 0; // documents made by File New so far

} // namespace

// The drop options are copied from the application when the document is made. Later changes to the
// application's options leave this document's copies as they are.
CDibDoc::CDibDoc() {
  CQuiltkitApp* app = CQuiltkitApp::instance();
  m_bDropLogo = app->DropLogo;
  m_nDropLegend = app->DropLegend;
  app->addDocument(this);
}

CDibDoc::~CDibDoc() {
  freeBitmap();
  // The application instance is tested here before use, unlike in the constructor.
  if (CQuiltkitApp* app = CQuiltkitApp::instance()) app->removeDocument(this);
}

void CDibDoc::SetPathName(const QString& path) {
  // The stored path is absolute while the title is the bare file name. The path joins the recent
  // files only when a main frame exists.
  m_strPathName = QFileInfo(path).absoluteFilePath();
  m_strTitle = QFileInfo(path).fileName();
  if (CMainFrame* frame = CQuiltkitApp::instance()->mainFrame()) frame->addRecentFile(m_strPathName);
}

void CDibDoc::UpdateAllViews() {
  for (CDibView* view : m_views) view->viewport()->update();
}

bool CDibDoc::OnNewDocument() {
  m_strTitle = QString("%1%2").arg(kNewDocumentName).arg(++newDocumentCount);
  return true;
}

bool CDibDoc::OnOpenDocument(const QString& path) {
  {
    // The wait cursor lasts only for this block, so it is gone before any message box appears.
    platform::WaitCursor wait;
    const QByteArray file = path.toLocal8Bit();
    // ReplaceBitmap frees the old bitmap before the load result is known, so a failed open leaves
    // the document with no bitmap.
    ReplaceBitmap(LoadJpegBitmap(file.constData(), &m_nBlockWidth, &m_nBlockHeight));
    InitBitmapData();
  }
  // A null handle covers two cases: a load that failed, and a bitmap InitBitmapData dropped.
  if (m_hBitmap == nullptr) {
    platform::messageBox(kCannotLoad, "", platform::MessageIcon::Information);
    return false;
  }
  SetPathName(path);
  SetModifiedFlag(false);
  return true;
}

// A non-null m_pPacked marks the handle as locked by InitBitmapData, so the unlock matches that
// lock.
void CDibDoc::freeBitmap() {
  m_storedRows = QImage();
  if (m_pPacked != nullptr) platform::globalUnlock(m_hBitmap);
  m_pPacked = nullptr;
  platform::globalFree(m_hBitmap);
  m_hBitmap = nullptr;
}

void CDibDoc::ReplaceBitmap(platform::GlobalHandle bitmap) {
  freeBitmap();
  m_hBitmap = bitmap;
}

// The handle stays locked as long as the bitmap is held, with m_pPacked pointing into it.
// bitmapChanged is emitted on every path that had a bitmap to look at.
void CDibDoc::InitBitmapData() {
  m_pPalette.clear();
  // With no bitmap, only the palette is cleared and no signal is sent.
  if (m_hBitmap == nullptr) return;
  const auto* packed = static_cast<const uint8_t*>(platform::globalLock(m_hBitmap));
  m_pPacked = packed;
  const bool fits = packed != nullptr && BitmapFits(packed, platform::globalSize(m_hBitmap));
  if (fits && (BitmapWidth(packed) > INT_MAX || BitmapHeight(packed) > INT_MAX)) {
    freeBitmap(); // top-down rows, or a size no image has
    platform::messageBox(kTooLarge, "", platform::MessageIcon::Information);
    emit bitmapChanged();
    return;
  }
  // m_storedRows was reset by freeBitmap when the handle was installed. So a bitmap whose header
  // does not fit its block leaves it null and is dropped at the next step.
  if (fits) {
    m_nImageWidth = int(BitmapWidth(packed));
    m_nImageHeight = int(BitmapHeight(packed));
    CreateBitmapPalette(packed, m_pPalette);
    m_storedRows = platform::storedRows(packed);
  }
  if (m_storedRows.isNull()) freeBitmap(); // a bitmap that cannot be shown is dropped silently
  emit bitmapChanged();
}

bool CDibDoc::OnSaveDocument(const QString& path) {
  // A paste sets the modified flag. A modified document therefore holds pixels that are not in its
  // JPEG file, and saving them is refused.
  if (IsModified()) { // the shown bitmap came from the clipboard, not from the file
    platform::messageBox(kPastedImage, "", platform::MessageIcon::Information);
    return false;
  }
  CQuiltkitApp* app = CQuiltkitApp::instance();
  bool ok;
  {
    platform::WaitCursor wait;
    const std::string source = m_strPathName.toStdString();
    const std::string destination = path.toStdString();
    // The whole chain writes one new file beside the destination, which
    // replaces the destination only when every step succeeded.
    const std::string temp =
        transform::createUniqueFile(transform::directoryOf(destination), kTempPrefix, kTempSuffix);
    // Every step names the same temporary file. The crop writes it, and each drop reads and
    // rewrites it in place.
    const char* t = temp.c_str();
    // An empty temp name means no unique file could be made. The frame values are the ones the
    // last paint of a view stored in the document.
    ok = !temp.empty() &&
         transform::cropJpegFile(source.c_str(), t, uint32_t(m_nFrameX), uint32_t(m_nFrameY),
                                 uint32_t(m_nFrameWidth), uint32_t(m_nFrameHeight), "", app->OptimizeCoding,
                                 app->CopyOption) != 0;
    // The logo and the legend are each chosen by the block size and dropped in turn. A failed step
    // skips every later one.
    if (ok && m_bDropLogo) {
      const std::string logo = app->dropPathFor(kLogo, m_nBlockWidth, m_nBlockHeight);
      ok = transform::dropJpegFile(t, logo.c_str(), t, transform::FromStart, 0, transform::FromEnd, 0, "",
                                   app->OptimizeCoding, app->CopyOption) != 0;
    }
    if (ok && m_nDropLegend > 0) {
      const std::string legend = app->dropPathFor(m_nDropLegend, m_nBlockWidth, m_nBlockHeight);
      ok = transform::dropJpegFile(t, legend.c_str(), t, transform::FromEnd, 0, transform::FromEnd, 0, "",
                                   app->OptimizeCoding, app->CopyOption) != 0;
    }
    // The destination is replaced only after every step succeeded. On failure the temporary file
    // is removed and the destination is never touched.
    if (ok)
      ok = transform::replaceFile(temp, destination.c_str());
    else if (!temp.empty())
      std::remove(t);
  }
  SetModifiedFlag(false);
  if (!ok) platform::messageBox(kCannotSave, "", platform::MessageIcon::Information);
  return ok;
}

void CDibDoc::OnFileSaveCopyAs() {
  CQuiltkitApp* app = CQuiltkitApp::instance();
  // An empty path means the dialog was cancelled.
  const QString path = app->m_fileDialogs.save(app->mainFrame(), kSaveCopyTitle, m_strPathName);
  if (!path.isEmpty()) OnSaveDocument(path);
}

bool CDibDoc::SaveModified() {
  if (!IsModified()) return true;
  const QByteArray question = QString(kSaveChanges).arg(m_strTitle).toUtf8();
  switch (platform::messageBoxAsk(question.constData(), "", platform::MessageIcon::Warning,
                                  platform::MessageButtons::YesNoCancel)) {
    // OnSaveDocument refuses a modified document and returns false, so a Yes here keeps it open.
    case platform::MessageAnswer::Yes: return OnSaveDocument(m_strPathName);
    case platform::MessageAnswer::No: return true;
    // Cancel, or any other answer, keeps the document open.
    default: return false;
  }
}

// The new view registers itself with this document in its constructor.
void CDibDoc::OnWindowNew() { CQuiltkitApp::instance()->mainFrame()->addView(new CDibView(this)); }

void CDibDoc::OnCloseDocument() {
  if (!SaveModified()) return;
  SetModifiedFlag(false); // answered: the views close without asking again
  // The list is copied because closing a window destroys its view, and the view's destructor
  // erases it from m_views during the loop.
  const std::vector<CDibView*> views = m_views;
  for (CDibView* view : views)
    if (auto* window = qobject_cast<QMdiSubWindow*>(view->parentWidget())) window->close();
}

void CDibDoc::addView(CDibView* view) { m_views.push_back(view); }

void CDibDoc::removeView(CDibView* view) {
  std::erase(m_views, view);
  // deleteLater defers the deletion, so the calling view's destructor finishes before the document
  // goes.
  if (m_views.empty()) deleteLater();
}
