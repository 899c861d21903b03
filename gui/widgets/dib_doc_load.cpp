// SPDX-License-Identifier: MIT
// Loading the image document's bitmap: a scaled one painted at once for a
// large photo in a fitted view, the full one decoded on a worker thread and
// swapped in, both turned to the orientation shown.
#include <QEventLoop>
#include <QMetaObject>

#include <filesystem>

#include "gui/open_failure.h"
#include "gui/widgets/dib_doc.h"
#include "pixels/bitmap_load_job.h"
#include "pixels/bitmap_loader.h"
#include "pixels/lost_blocks.h"
#include "platform/widgets/qt_file_names.h"
#include "platform/widgets/qt_wait_cursor.h"
#include "transform/drivers.h"

namespace {

constexpr const char* kCannotShow = "its image cannot be shown"; // a bitmap came but cannot be painted

} // namespace

DocumentResult CDibDoc::openFile(const std::string& path, QSize fitRoom) {
  cancelLoad();
  const bool reload = !m_path.empty() && path == m_path;
  const std::vector<transform::FrameRect> redacted = reload ? m_redactions : std::vector<transform::FrameRect>();
  pixels::BitmapLoadResult loaded;
  std::string failure; // why no bitmap can be shown
  {
    platform::WaitCursor wait;
    m_fileIdentity = project::readFileIdentity(path); // before the decoder reads it
    bool cancelled = false;
    m_loadFailure.clear();
    loaded = loadOffTheInterfaceThread(path, fitRoom, &cancelled);
    if (cancelled) return {false, {}};
    failure = loaded.failure;
    if (loaded.imageWidth > 0) { // the decoder started
      m_nBlockWidth = loaded.blockWidth;
      m_nBlockHeight = loaded.blockHeight;
    }
    m_damage = QString::fromStdString(loaded.damage);
    m_lostBlocks = loaded.damage.empty() ? std::vector<transform::FrameRect>() : pixels::findLostBlocks(path.c_str());
    ReplaceBitmap(loaded.bitmap);
    if (loaded.bitmap != nullptr) {
      m_bitmapScale = loaded.scale;
      m_nImageWidth = loaded.imageWidth; // kept by InitBitmapData while the bitmap is scaled
      m_nImageHeight = loaded.imageHeight;
    }
    const DocumentResult shown = InitBitmapData();
    if (failure.empty() && !shown.messages.empty()) failure = shown.messages.front().text;
    if (m_hBitmap != nullptr && m_options.applyExifOrientation)
      turnBitmapTo(transform::orientationKind(transform::fileOrientationTag(path.c_str())));
  }
  if (m_hBitmap == nullptr) {
    m_loadFailure = QString::fromStdString(failure.empty() ? kCannotShow : failure);
    const std::string name = platform::decodeFileName(std::filesystem::path(path).filename().string()).toStdString();
    return {false, {{gui::openFailureText({{name, m_loadFailure.toStdString()}}), "", platform::MessageIcon::Error}}};
  }
  setFilePath(path);
  setModified(false);
  keepRedactions(redacted); // a reload hides what it hid before
  if (m_bitmapScale > 1) startFullLoad();
  if (reload) emit fileReloaded(); // the views put their frames on the new file's grid
  return {};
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
      m_lostBlocks = pixels::findLostBlocks(m_path.c_str());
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
