// SPDX-License-Identifier: MIT
// Loading the image document's bitmap: a scaled one painted at once for a
// large photo in a fitted view, the full one decoded on a worker thread and
// swapped in, both turned to the orientation shown.
#include <QEventLoop>
#include <QMetaObject>

#include <filesystem>

#include "gui/widgets/dib_doc.h"
#include "pixels/bitmap_load_job.h"
#include "pixels/bitmap_loader.h"
#include "platform/widgets/qt_file_names.h"
#include "platform/widgets/qt_wait_cursor.h"
#include "transform/drivers.h"

namespace {

constexpr const char* kCannotLoad = "Cannot load image"; // the file gave no bitmap

} // namespace

DocumentResult CDibDoc::openFile(const std::string& path, QSize fitRoom) {
  cancelLoad();
  DocumentResult result;
  pixels::BitmapLoadResult loaded;
  {
    platform::WaitCursor wait;
    m_fileIdentity = project::readFileIdentity(path); // before the decoder reads it
    bool cancelled = false;
    loaded = loadOffTheInterfaceThread(path, fitRoom, &cancelled);
    if (cancelled) return {false, {}};
    if (const auto failure = pixels::failureMessage(loaded)) result.messages.push_back(*failure);
    if (loaded.imageWidth > 0) { // the decoder started
      m_nBlockWidth = loaded.blockWidth;
      m_nBlockHeight = loaded.blockHeight;
    }
    m_damage = QString::fromStdString(loaded.damage);
    ReplaceBitmap(loaded.bitmap);
    if (loaded.bitmap != nullptr) {
      m_bitmapScale = loaded.scale;
      m_nImageWidth = loaded.imageWidth; // kept by InitBitmapData while the bitmap is scaled
      m_nImageHeight = loaded.imageHeight;
    }
    const DocumentResult shown = InitBitmapData();
    result.messages.insert(result.messages.end(), shown.messages.begin(), shown.messages.end());
    if (m_hBitmap != nullptr && m_options.applyExifOrientation)
      turnBitmapTo(transform::orientationKind(transform::fileOrientationTag(path.c_str())));
  }
  if (m_hBitmap == nullptr) {
    result.done = false;
    result.messages.push_back({kCannotLoad, "", platform::MessageIcon::Information});
    return result;
  }
  setFilePath(path);
  setModified(false);
  if (m_bitmapScale > 1) startFullLoad();
  return result;
}

pixels::BitmapLoadResult CDibDoc::loadOffTheInterfaceThread(const std::string& path, QSize fitRoom, bool* cancelled) {
  // The decode runs on a worker while this thread goes on with its events
  // (painting, a progress dialog whose Cancel calls cancelOpening).
  QEventLoop loop;
  pixels::BitmapLoadJob job(
      path, [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); }, fitRoom.width(),
      fitRoom.height());
  m_openingLoop = &loop;
  m_openingCancelled = false;
  emit openingStarted(platform::decodeFileName(std::filesystem::path(path).filename().string()));
  if (!job.finished() && !m_openingCancelled) loop.exec();
  m_openingLoop = nullptr;
  emit openingEnded();
  *cancelled = m_openingCancelled; // even when the decode ended meanwhile: the user said no
  if (*cancelled) return {};       // the job's destructor stops the decode and frees its bitmap
  return job.take();
}

void CDibDoc::cancelOpening() {
  m_openingCancelled = true;
  if (m_openingLoop != nullptr) m_openingLoop->quit();
}

void CDibDoc::startFullLoad() {
  const int load = ++m_loadCount;
  m_loadJob = std::make_unique<pixels::BitmapLoadJob>(m_path, [this, load] {
    // On the worker thread: the result is taken on the document's thread
    // (the call is dropped when the document is deleted first).
    QMetaObject::invokeMethod(
        this,
        [this, load] {
          if (load == m_loadCount && m_loadJob != nullptr) takeFullBitmap();
        },
        Qt::QueuedConnection);
  });
  emit loadingChanged(true);
}

void CDibDoc::takeFullBitmap() {
  pixels::BitmapLoadResult loaded = m_loadJob->take();
  m_loadJob.reset();
  if (loaded.bitmap == nullptr) {
    if (const auto failure = pixels::failureMessage(loaded)) emit loadFailed(*failure); // the scaled bitmap stays
  } else {
    if (!loaded.damage.empty() && !isDamaged()) {
      m_damage = QString::fromStdString(loaded.damage);
      emit titleChanged();
    }
    installBitmap(turnedToShown(loaded.bitmap)); // in the orientation the scaled one is shown in
    m_bitmapScale = 1;
    InitBitmapData();
  }
  emit loadingChanged(false);
}

bool CDibDoc::waitForFullBitmap() {
  if (m_loadJob == nullptr) return m_bitmapScale == 1;
  {
    platform::WaitCursor wait;
    takeFullBitmap();
  }
  return m_bitmapScale == 1;
}
