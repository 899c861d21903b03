// SPDX-License-Identifier: MIT
// APPn and COM segments (T.81 B.2.4.5, B.2.4.6): skipping, keeping them in the
// session's markerList, and the examination of the JFIF APP0 and Adobe APP14
// markers that tell the file's colour space.
#include <cstring>

#include "codec/common/memory_manager.h"
#include "codec/decoder/marker_input.h"
#include "codec/decoder/marker_segments.h"

namespace codec {
namespace {

constexpr uint32_t kJfifHeadBytes = 14;  // "JFIF\0", version, units, densities, thumbnail size
constexpr uint32_t kJfxxHeadBytes = 6;   // "JFXX\0", extension code
constexpr uint32_t kAdobeHeadBytes = 12; // "Adobe", version, flags0, flags1, transform
constexpr uint32_t kExamineBytes = 14;   // the most any examination needs
constexpr int kJfxxJpegThumb = 0x10;     // JFXX extension codes
constexpr int kJfxxPaletteThumb = 0x11;
constexpr int kJfxxRgbThumb = 0x13;
constexpr int kRgbBytes = 3; // bytes per pixel of an RGB thumbnail

int word(const uint8_t* data) { return (data[0] << 8) | data[1]; }

// JFIF APP0 (JFIF 1.02) and its JFXX extension; `remaining` bytes of the
// segment follow the `count` bytes at `data`.
void examineApp0(DecompressSession* session, const uint8_t* data, uint32_t count, uint32_t remaining) {
  const uint32_t total = count + remaining;
  if (count >= kJfifHeadBytes && std::memcmp(data, "JFIF", 5) == 0) {
    session->sawJfifMarker = true;
    session->jfifMajor = data[5];
    session->jfifMinor = data[6];
    session->densityUnit = data[7];
    session->xDensity = static_cast<uint16_t>(word(data + 8));
    session->yDensity = static_cast<uint16_t>(word(data + 10));
    if (session->jfifMajor != 1 && session->jfifMajor != 2) {
      warn(session, kWarnJfifMajor, {session->jfifMajor, session->jfifMinor});
    }
    trace(session, 1, kTraceJfif,
          {session->jfifMajor, session->jfifMinor, session->xDensity, session->yDensity, session->densityUnit});
    const int thumbWidth = data[12];
    const int thumbHeight = data[13];
    if (thumbWidth != 0 || thumbHeight != 0) trace(session, 1, kTraceJfifThumbnail, {thumbWidth, thumbHeight});
    const uint32_t thumbBytes = total - kJfifHeadBytes;
    if (thumbBytes != static_cast<uint32_t>(thumbWidth * thumbHeight * kRgbBytes)) {
      trace(session, 1, kTraceJfifBadThumbnailSize, {static_cast<int>(thumbBytes)});
    }
  } else if (count >= kJfxxHeadBytes && std::memcmp(data, "JFXX", 5) == 0) {
    const int length = static_cast<int>(total);
    switch (data[5]) {
      case kJfxxJpegThumb: trace(session, 1, kTraceThumbJpeg, {length}); break;
      case kJfxxPaletteThumb: trace(session, 1, kTraceThumbPalette, {length}); break;
      case kJfxxRgbThumb: trace(session, 1, kTraceThumbRgb, {length}); break;
      default: trace(session, 1, kTraceJfxx, {data[5], length}); break;
    }
  } else {
    trace(session, 1, kTraceApp0Unknown, {static_cast<int>(total)});
  }
}

// Adobe APP14: its transform code tells RGB/CMYK from YCbCr/YCCK.
void examineApp14(DecompressSession* session, const uint8_t* data, uint32_t count, uint32_t remaining) {
  if (count >= kAdobeHeadBytes && std::memcmp(data, "Adobe", 5) == 0) {
    const int transform = data[11];
    trace(session, 1, kTraceAdobe, {word(data + 5), word(data + 7), word(data + 9), transform});
    session->sawAdobeMarker = true;
    session->adobeTransform = static_cast<uint8_t>(transform);
  } else {
    trace(session, 1, kTraceApp14Unknown, {static_cast<int>(count + remaining)});
  }
}

} // namespace

bool skipVariable(DecompressSession* session) {
  MarkerInput in(session);
  int length = 0;
  if (!in.segmentLength(length)) return false;
  trace(session, 1, kTraceMiscMarker, {session->unreadMarker, length});
  in.commit();
  if (length > 0) session->source->skipInputData(session, length);
  return true;
}

bool examineAppMarker(DecompressSession* session) {
  MarkerInput in(session);
  int length = 0;
  if (!in.segmentLength(length)) return false;
  uint32_t count = 0;
  if (length > 0) count = static_cast<uint32_t>(length) < kExamineBytes ? static_cast<uint32_t>(length) : kExamineBytes;
  uint8_t head[kExamineBytes] = {0};
  for (uint32_t i = 0; i < count; ++i) {
    int value = 0;
    if (!in.byte(value)) return false;
    head[i] = static_cast<uint8_t>(value);
  }
  const uint32_t remaining = length > 0 ? static_cast<uint32_t>(length) - count : 0;
  if (session->unreadMarker == kAPP0) {
    examineApp0(session, head, count, remaining);
  } else if (session->unreadMarker == kAPP14) {
    examineApp14(session, head, count, remaining);
  } else {
    trace(session, 1, kTraceMiscMarker, {session->unreadMarker, length}); // installed on another APPn
  }
  in.commit();
  if (remaining > 0) session->source->skipInputData(session, static_cast<long>(remaining));
  return true;
}

// Keeps up to the marker's length limit in a SavedMarker appended to
// markerList. The copy commits after each window, so a suspension resumes
// where it stopped (the half-saved marker is curMarker).
bool saveMarker(DecompressSession* session) {
  MarkerReader* reader = session->markerReader;
  const int code = session->unreadMarker;
  SavedMarker* cur = reader->curMarker;
  MarkerInput in(session);
  if (cur == nullptr) {
    int length = 0;
    if (!in.segmentLength(length)) return false;
    if (length >= 0) {
      uint32_t limit = code == kCOM ? reader->lengthLimitCom : reader->lengthLimitApp[code - kAPP0];
      const uint32_t keep = static_cast<uint32_t>(length) < limit ? static_cast<uint32_t>(length) : limit;
      cur = static_cast<SavedMarker*>(session->memory->allocSmall(session, kPoolImage, sizeof(SavedMarker) + keep));
      cur->next = nullptr;
      cur->marker = static_cast<uint8_t>(code);
      cur->originalLength = static_cast<uint32_t>(length);
      cur->dataLength = keep;
      cur->data = reinterpret_cast<uint8_t*>(cur + 1);
      reader->curMarker = cur;
      reader->bytesRead = 0;
    }
    in.commit();
  }

  const uint8_t* data = nullptr;
  uint32_t count = 0;
  uint32_t remaining = 0;
  if (cur != nullptr) {
    while (reader->bytesRead < cur->dataLength) {
      if (!in.available()) return false;
      reader->bytesRead +=
          static_cast<uint32_t>(in.copy(cur->data + reader->bytesRead, cur->dataLength - reader->bytesRead));
      in.commit();
    }
    SavedMarker** tail = &session->markerList;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = cur;
    reader->curMarker = nullptr;
    data = cur->data;
    count = cur->dataLength;
    remaining = cur->originalLength - cur->dataLength;
  }

  uint8_t empty[kExamineBytes] = {0};
  if (data == nullptr) data = empty;
  if (code == kAPP0) {
    examineApp0(session, data, count, remaining);
  } else if (code == kAPP14) {
    examineApp14(session, data, count, remaining);
  } else {
    trace(session, 1, kTraceMiscMarker, {code, static_cast<int>(count + remaining)});
  }
  if (remaining > 0) session->source->skipInputData(session, static_cast<long>(remaining));
  return true;
}

} // namespace codec
