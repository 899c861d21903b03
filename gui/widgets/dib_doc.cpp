// SPDX-License-Identifier: MIT
// The image document: its name, settings and frame, the bitmap it holds,
// and Save Frame As. Loading and turning have files of their own.
#include "gui/widgets/dib_doc.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <string_view>

#include "gui/widgets/qt_bitmap.h"
#include "pixels/bitmap_encoder.h"
#include "pixels/bitmap_load_job.h"
#include "pixels/lost_blocks.h"
#include "pixels/packed_bitmap.h"
#include "platform/widgets/qt_file_names.h"
#include "platform/widgets/qt_wait_cursor.h"
#include "project/redaction_regions.h"
#include "project/save_frame.h"
#include "transform/pending_output.h"

namespace {

constexpr const char* kTooLarge = "Image is too large";  // a bitmap no image has
constexpr const char* kCannotSave = "Cannot save image"; // a step of Save Frame As failed
constexpr const char* kDamagedMark = " [damaged]";       // after the title of a damaged document's windows
constexpr const char* kNewDocumentName = "JPG";          // new documents are JPG1, JPG2, ...
constexpr const char* kPastedName = "Pasted %1";         // pasted images are "Pasted 1", "Pasted 2", ...
constexpr int kLogo = 0;                                 // drop path index of the logo

int newDocumentCount = 0;    // documents made by File New so far
int pastedDocumentCount = 0; // documents made by Paste so far

// The failure a document action ends with.
DocumentResult failed(const char* text) { return {false, {platform::Message{text, "", {}}}}; }

} // namespace

std::shared_ptr<CDibDoc> CDibDoc::create(const gui::DocumentOptions& options) {
  // Deleted from the event loop: the last view may go while the document is still at work.
  return std::shared_ptr<CDibDoc>(new CDibDoc(options), [](CDibDoc* doc) { doc->deleteLater(); });
}

CDibDoc::CDibDoc(const gui::DocumentOptions& options)
    : m_bDropLogo(options.DropLogo), m_nDropLegend(options.DropLegend), m_options(options) {}

CDibDoc::~CDibDoc() {
  m_loadJob.reset(); // cancels and joins the worker before anything else goes
  freeBitmap();
}

QString CDibDoc::filePath() const { return platform::decodeFileName(m_path); }

void CDibDoc::setFilePath(const std::string& path) {
  const std::filesystem::path absolute = std::filesystem::absolute(path).lexically_normal();
  m_path = absolute.string();
  m_title = platform::decodeFileName(absolute.filename().string());
  emit titleChanged();
  emit filePathChanged(filePath());
}

QString CDibDoc::windowTitle(int index, int count) const {
  const QString mark = isDamaged() ? kDamagedMark : "";
  return (count == 1 ? m_title : QString("%1:%2").arg(m_title).arg(index + 1)) + mark;
}

void CDibDoc::setOptions(const gui::DocumentOptions& options) {
  m_options = options;
  emit optionsChanged();
}

void CDibDoc::setFrame(const transform::FrameRect& frame) {
  if (frame == m_frame) return;
  m_frame = frame;
  emit frameChanged();
}

transform::OrientedImage CDibDoc::orientedImage() const {
  const bool swapped = transform::swapsAxes(m_orientation);
  return {m_orientation, swapped ? m_nImageHeight : m_nImageWidth, swapped ? m_nImageWidth : m_nImageHeight};
}

transform::FrameRecord CDibDoc::frame() const {
  const transform::OrientedImage image = orientedImage();
  return {.region = m_frame,
          .orientation = image.orientation,
          .imageWidth = image.width,
          .imageHeight = image.height,
          .blockWidth = m_nBlockWidth,
          .blockHeight = m_nBlockHeight};
}

transform::GridAxis CDibDoc::gridAcross() const { return orientedImage().gridAcross(m_nBlockWidth, m_nBlockHeight); }
transform::GridAxis CDibDoc::gridDown() const { return orientedImage().gridDown(m_nBlockWidth, m_nBlockHeight); }

void CDibDoc::makeEmpty() { m_title = QString("%1%2").arg(kNewDocumentName).arg(++newDocumentCount); }

DocumentResult CDibDoc::makePasted(platform::GlobalHandle bitmap) {
  m_title = QString(kPastedName).arg(++pastedDocumentCount);
  m_pasted = true;
  ReplaceBitmap(bitmap);
  DocumentResult result = InitBitmapData();
  if (!hasBitmap()) result.done = false;
  setModified();
  emit titleChanged();
  return result;
}

void CDibDoc::cancelLoad() {
  if (m_loadJob == nullptr) return;
  m_loadJob.reset();
  emit loadingChanged(false);
}

void CDibDoc::freeBitmap() {
  m_storedRows = QImage();
  if (m_packed != nullptr) platform::globalUnlock(m_hBitmap);
  m_packed = nullptr;
  platform::globalFree(m_hBitmap);
  m_hBitmap = nullptr;
}

void CDibDoc::ReplaceBitmap(platform::GlobalHandle bitmap) {
  cancelLoad(); // a pasted or reloaded bitmap replaces the one still loading
  freeBitmap();
  m_hBitmap = bitmap;
  m_bitmapScale = 1;
  m_orientation = transform::TransformNone; // a new bitmap is shown as it comes
  m_history.clear();                        // the steps were of the picture before
  setRedactions({});                        // and so were the redactions
  emit historyChanged();
  emit orientationChanged();
}

void CDibDoc::installBitmap(platform::GlobalHandle bitmap) {
  freeBitmap();
  m_hBitmap = bitmap;
}

DocumentResult CDibDoc::InitBitmapData() {
  m_pPalette.clear();
  if (m_hBitmap == nullptr) return {};
  const auto* packed = static_cast<const uint8_t*>(platform::globalLock(m_hBitmap));
  m_packed = packed;
  const bool fits = packed != nullptr && pixels::bitmapFits(packed, platform::globalSize(m_hBitmap));
  if (fits && (pixels::BitmapWidth(packed) > INT_MAX || pixels::BitmapHeight(packed) > INT_MAX)) {
    freeBitmap(); // top-down rows, or a size no image has
    emit bitmapChanged();
    return failed(kTooLarge);
  }
  if (fits) {
    if (m_bitmapScale == 1) { // a scaled bitmap keeps the image size of the file's header
      m_nImageWidth = int(pixels::BitmapWidth(packed));
      m_nImageHeight = int(pixels::BitmapHeight(packed));
    }
    pixels::CreateBitmapPalette(packed, m_pPalette);
    m_storedRows = gui::storedRows(packed);
  }
  if (m_storedRows.isNull()) freeBitmap(); // a bitmap that cannot be shown is dropped silently
  emit bitmapChanged();
  return {};
}

std::vector<transform::FrameRect> CDibDoc::lostRegions() const {
  std::vector<transform::FrameRect> shown;
  const transform::OrientedImage image = orientedImage();
  for (const transform::FrameRect& r : m_lostBlocks) shown.push_back(image.shownRect(r));
  return shown;
}

project::FileState CDibDoc::fileState(std::string* message) const {
  if (!m_fileIdentity.known) return project::FileState::Same;
  int error = 0;
  const project::FileState state = project::checkFileIdentity(m_path, m_fileIdentity, &error);
  if (state != project::FileState::Same && message != nullptr)
    *message = project::fileStateMessage(platform::decodeFileName(m_path).toStdString(), state, error);
  return state;
}

void CDibDoc::setRedactions(const std::vector<transform::FrameRect>& redactions) {
  if (redactions == m_redactions) return;
  m_redactions = redactions;
  emit redactionsChanged();
}

DocumentResult CDibDoc::saveFrame(const std::string& destination, bool acceptDamaged, const WorkRunner& run) {
  if (m_pasted) return savePastedFrame(destination);
  bool ok = false, stopped = false;
  std::string reason;
  {
    platform::WaitCursor wait;
    project::FrameCut cut{.source = m_path, .frame = frame()};
    cut.redactions = project::redactionsInFrame(m_redactions, cut.frame);
    // The saved frame has the grid as shown.
    const int blockWidth = cut.frame.gridAcross().block, blockHeight = cut.frame.gridDown().block;
    if (m_bDropLogo) cut.logo = gui::dropFileFor(m_options, kLogo, blockWidth, blockHeight);
    if (m_nDropLegend > 0) cut.legend = gui::dropFileFor(m_options, m_nDropLegend, blockWidth, blockHeight);
    // What is saved is what was shown: upright, with a thumbnail of the frame.
    transform::WriteOptions writeOptions = m_options.write;
    writeOptions.acceptDamaged = acceptDamaged;
    writeOptions.uprightTag = true;
    writeOptions.thumbnail = transform::ThumbnailPolicy::Remake;
    const auto save = [&](const std::atomic<bool>& stop) {
      writeOptions.stop = &stop;
      ok = project::saveFrame(cut, destination, writeOptions, &reason);
    };
    if (run) {
      stopped = run(save);
    } else {
      const std::atomic<bool> never{false};
      save(never);
    }
  }
  if (!ok && stopped) return {false, {}}; // cancelled: the destination is as it was
  setModified(false);
  if (ok) {
    m_history.setClean(); // the frame as it stands is saved
    emit historyChanged();
    return {};
  }
  return {false, {platform::Message{std::string(kCannotSave) + ":\n" + reason, "", platform::MessageIcon::Error}}};
}

DocumentResult CDibDoc::savePastedFrame(const std::string& destination) {
  std::string reason;
  {
    platform::WaitCursor wait;
    // The bitmap is held as shown: the frame is its region, whatever the orientation.
    const pixels::PixelEncoding encoded = pixels::encodeBitmapRegion(m_packed, m_frame, m_options.pasteQuality);
    reason = encoded.failure;
    const std::string_view bytes(reinterpret_cast<const char*>(encoded.jpeg.data()), encoded.jpeg.size());
    if (reason.empty() && !transform::writeWholeFile(destination.c_str(), bytes))
      reason = transform::outputErrorText(errno);
  }
  if (!reason.empty())
    return {false, {platform::Message{std::string(kCannotSave) + ":\n" + reason, "", platform::MessageIcon::Error}}};
  setModified(false);
  m_history.setClean(); // the frame as it stands is saved
  emit historyChanged();
  return {};
}
