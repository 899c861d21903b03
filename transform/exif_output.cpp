// SPDX-License-Identifier: MIT
// Keeping the output's Exif segment true to the output: orientation tag,
// pixel dimensions and thumbnail, through the Exif reader and editor; the
// driver's entry to all of the output's metadata.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "transform/driver_support.h"
#include "transform/exif.h"
#include "transform/thumbnail.h"

namespace transform {

namespace {

constexpr int kApp1 = 0xE1;       // marker of an Exif segment
constexpr int kSos = 0xDA;        // start of scan: no APPn follows
constexpr size_t kMarkerSize = 2; // 0xFF and the code
constexpr size_t kLengthSize = 2; // the length word, which counts itself
constexpr size_t kSoiSize = 2;    // the file's first marker
constexpr const char* kThumbnailName = "Exif thumbnail";

bool isExifMarker(const codec::SavedMarker* marker) {
  return marker->marker == kApp1 && isExifPayload(marker->data, marker->dataLength);
}

// The first saved Exif segment, or null.
codec::SavedMarker* firstExif(const codec::DecompressSession* source) {
  for (codec::SavedMarker* m = source->markerList; m != nullptr; m = m->next)
    if (isExifMarker(m)) return m;
  return nullptr;
}

// The thumbnail given the output's transform losslessly; false when that
// would trim it (its size is not whole blocks where the transform needs them)
// or it cannot be read, so that it is made anew from the output instead.
bool turnThumbnail(const uint8_t* payload, const ExifInfo& info, TransformKind kind, const WriteOptions* options,
                   ExifEdit* edit) {
  DriverLog log;
  std::vector<uint8_t> turned =
      transformJpegBuffer(payload + info.thumbnailOffset, info.thumbnailLength, kind, true, &log);
  if (turned.empty()) return false;
  for (const std::string& text : log.notes) logNote(options, std::string(kThumbnailName) + ": " + text);
  edit->thumbnail = ExifEdit::Replace;
  edit->newThumbnail = std::move(turned);
  return true;
}

// The first Exif segment: size, orientation, and the thumbnail turned with
// the image or marked to be made anew.
void rewriteExif(DriverCall& call, const TransformRequest& request) {
  ExifPlan& plan = call.exif;
  codec::SavedMarker* marker = firstExif(&call.base);
  if (marker == nullptr) return;
  int count = countExifSegments(call.base.markerList);
  if (count > 1) logNote(call.options, extraExifSegmentsNote(count));
  ExifInfo info = readExif(marker->data, marker->dataLength);
  for (const std::string& problem : info.problems) logNote(call.options, problem);

  ExifEdit edit;
  edit.setOrientation = plan.setOrientation;
  edit.orientation = 1;
  edit.setDimensions = info.parsed;
  edit.width = request.resultWidth;
  edit.height = request.resultHeight;
  const bool trimmed = request.trimmedWidth != 0 || request.trimmedHeight != 0;
  if (info.parsed && plan.thumbnailKind != TransformNone && info.thumbnailOversized) {
    edit.thumbnail = ExifEdit::Remove; // never decoded: the size it declares would be allocated first
    logNote(call.options, std::string(kThumbnailName) + " left out");
  } else if (info.parsed && info.thumbnailLength != 0 && plan.thumbnailKind != TransformNone &&
             !plan.replaceThumbnail) {
    plan.replaceThumbnail = trimmed || !turnThumbnail(marker->data, info, plan.thumbnailKind, call.options, &edit);
  }
  if (!edit.setOrientation && !edit.setDimensions && edit.thumbnail == ExifEdit::Keep) return;
  std::vector<std::string> notes;
  call.exifPayload = editExif(marker->data, marker->dataLength, edit, notes);
  for (const std::string& text : notes) logNote(call.options, text);
  marker->data = call.exifPayload.data();
  marker->dataLength = static_cast<uint32_t>(call.exifPayload.size());
}

// Where the first Exif segment of a written file lies: offset of its
// marker and of the byte after it; false when there is none before the scan.
bool findExifSegment(const std::vector<uint8_t>& file, size_t* begin, size_t* end) {
  size_t at = kSoiSize;
  while (at + kMarkerSize + kLengthSize <= file.size() && file[at] == 0xFF && file[at + 1] != kSos) {
    size_t length = static_cast<size_t>(file[at + 2]) << 8 | file[at + 3];
    size_t next = at + kMarkerSize + length;
    if (length < kLengthSize || next > file.size()) return false;
    const uint8_t* payload = file.data() + at + kMarkerSize + kLengthSize;
    if (file[at + 1] == kApp1 && isExifPayload(payload, length - kLengthSize)) {
      *begin = at;
      *end = next;
      return true;
    }
    at = next;
  }
  return false;
}

std::vector<uint8_t> readWhole(std::FILE* file) {
  std::vector<uint8_t> bytes;
  if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_END) != 0) return bytes;
  long size = std::ftell(file);
  if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0) return bytes;
  bytes.resize(static_cast<size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
  return bytes;
}

bool rewriteWhole(std::FILE* file, const std::vector<uint8_t>& bytes) {
  return std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
         std::fflush(file) == 0 && ftruncate(fileno(file), static_cast<off_t>(bytes.size())) == 0;
}

} // namespace

int sourceOrientation(const codec::DecompressSession* source, const WriteOptions& options) {
  const codec::SavedMarker* marker = firstExif(source);
  if (marker == nullptr) return 0;
  ExifInfo info = readExif(marker->data, marker->dataLength);
  for (const std::string& problem : info.problems) logNote(&options, problem);
  return info.orientationTagged && info.orientation == 0 ? kUnreadableOrientation : info.orientation;
}

namespace {

// Whether the output leaves out part of the source's picture: a crop that
// does not hold the whole image. (The partial edge blocks a turn trims, 15
// pixels at the most, do not make a turn a crop.)
bool leavesOutPart(const codec::DecompressSession* source, const TransformRequest& request) {
  if (request.kind == TransformDrop) return false;
  if (isOrientation(request.kind))
    return request.cropGiven &&
           (request.outputX != 0 || request.outputY != 0 ||
            uint64_t{request.resultWidth + request.trimmedWidth} * (request.resultHeight + request.trimmedHeight) <
                uint64_t{source->imageWidth} * source->imageHeight);
  return request.xOffsetIMCU != 0 || request.yOffsetIMCU != 0 || request.resultWidth < source->imageWidth ||
         request.resultHeight < source->imageHeight;
}

} // namespace

void rewriteMetadata(DriverCall& call, const TransformRequest& request) {
  rewriteExif(call, request);
  rewriteXmp(call, request, call.exif.setOrientation);
  if (request.kind == TransformGrayscale) keepGrayProfileOnly(call);
  if (request.redaction != nullptr)
    removePreviews(call, PreviewCause::Redacted);
  else if (leavesOutPart(&call.base, request))
    removePreviews(call, PreviewCause::Cropped);
  else if (request.kind != TransformNone)
    removePreviews(call, PreviewCause::Changed);
  if (call.options != nullptr && call.options->stripLocation)
    stripLocation(&call.base, &call.exifPayload, &call.laterExifPayloads, &call.xmpPayload, call.options);
  if (call.options != nullptr && call.options->stripMetadata) {
    stripMetadata(&call.base, &call.exifPayload, call.options);
    call.keepTrailing = false; // a video or a second picture is not needed to show this one
  }
}

namespace {

// The file with its Exif thumbnail made anew from its image; the file as it
// is when it has no Exif thumbnail.
std::vector<uint8_t> withNewThumbnail(const std::vector<uint8_t>& bytes, const WriteOptions* options) {
  size_t begin, end;
  if (!findExifSegment(bytes, &begin, &end)) return bytes;
  const uint8_t* payload = bytes.data() + begin + kMarkerSize + kLengthSize;
  size_t length = end - begin - kMarkerSize - kLengthSize;
  ExifInfo info = readExif(payload, length);
  if (!info.parsed || info.thumbnailLength == 0) return bytes;

  ExifEdit edit;
  edit.newThumbnail = makeThumbnail(bytes.data(), bytes.size());
  edit.thumbnail = edit.newThumbnail.empty() ? ExifEdit::Remove : ExifEdit::Replace;
  if (edit.newThumbnail.empty()) logNote(options, std::string(kThumbnailName) + " could not be made: left out");
  std::vector<std::string> notes;
  std::vector<uint8_t> rewritten = editExif(payload, length, edit, notes);
  for (const std::string& text : notes) logNote(options, text);

  std::vector<uint8_t> result(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(begin));
  size_t segmentLength = rewritten.size() + kLengthSize;
  result.insert(result.end(), {0xFF, static_cast<uint8_t>(kApp1), static_cast<uint8_t>(segmentLength >> 8),
                               static_cast<uint8_t>(segmentLength)});
  result.insert(result.end(), rewritten.begin(), rewritten.end());
  result.insert(result.end(), bytes.begin() + static_cast<std::ptrdiff_t>(end), bytes.end());
  return result;
}

} // namespace

void replaceOutputThumbnail(DriverCall& call) {
  std::FILE* file = call.output.file();
  const std::vector<uint8_t> bytes = readWhole(file);
  // Unread, the old thumbnail would stay: it may show what the output no longer does.
  if (bytes.empty()) codec::fatalText(&call.encoder, kCannotWriteOutput, std::strerror(errno != 0 ? errno : EIO));
  const std::vector<uint8_t> result = withNewThumbnail(bytes, call.options);
  if (result != bytes && !rewriteWhole(file, result))
    codec::fatalText(&call.encoder, kCannotWriteOutput, std::strerror(errno));
}

int refreshThumbnailFile(const char* path, const WriteOptions& options) {
  DriverCall call(path, nullptr, path, &options);
  try {
    openSource(call, path);
    codec::readHeader(&call.base, true); // a JPEG file, or a failure naming it
    const std::vector<uint8_t> bytes = readWhole(call.baseFile);
    const std::vector<uint8_t> result = withNewThumbnail(bytes, &options);
    if (result == bytes) return 1;
    std::FILE* out = call.output.create(path);
    if (out == nullptr || std::fwrite(result.data(), 1, result.size(), out) != result.size())
      codec::fatalText(&call.encoder, kCannotWriteOutput, std::strerror(errno));
    return commitOutput(call);
  } catch (const DriverFailure&) {
    return 0;
  }
}

} // namespace transform
