// SPDX-License-Identifier: MIT
// Names and descriptions shared by the text and JSON forms of quiltkit-cli info.
#include "cli/info_describe.h"

#include <cstdio>
#include <cstring>

namespace cli {

namespace {

// Turns a decompression session and its saved segments into the short words that info prints in
// both of its forms. The coding process comes from the session's baseline and progressive flags,
// and a marker's name comes from its code. A segment's kind is judged by comparing its leading
// bytes with known signatures. Each comparison is guarded by the segment's length, so no read goes
// past dataLength.
constexpr size_t kCommentPreview = 60;   // characters of a comment shown
constexpr uint32_t kJfifHeadBytes = 12;  // "JFIF\0", version, unit, densities
constexpr uint32_t kAdobeHeadBytes = 12; // "Adobe", version, flags, transform

// The length test comes first, so memcmp never reads past the segment's data. `length` counts the
// terminating NUL wherever the signature has one: "JFIF\0" is 5 bytes.
bool startsWith(const codec::SavedMarker* m, const char* prefix, size_t length) {
  return m->dataLength >= length && std::memcmp(m->data, prefix, length) == 0;
}

} // namespace

const char* processName(const codec::DecompressSession* s) {
  // Baseline is tested first. A session that is neither baseline nor progressive is called
  // extended sequential.
  return s->isBaseline ? "baseline sequential" : s->progressiveMode ? "progressive" : "extended sequential";
}

std::string markerName(const codec::SavedMarker* m) {
  // The APP number is the code's distance from kAPP0: kAPP0 + 1 gives "APP1". This is only
  // meaningful for APPn and COM codes.
  return m->marker == codec::kCOM ? "COM" : "APP" + std::to_string(m->marker - codec::kAPP0);
}

const char* colorSpaceName(codec::ColorSpace space) {
  switch (space) {
    case codec::Grayscale: return "grayscale";
    case codec::RGB: return "RGB";
    case codec::YCbCr: return "YCbCr";
    case codec::CMYK: return "CMYK";
    case codec::YCCK: return "YCCK";
    case codec::RGB2: return "RGB (JFIF 2, big gamut)";
    case codec::YCbCr2: return "YCbCr (JFIF 2, big gamut)";
    default: return "unknown";
  }
}

std::string markerKind(const codec::SavedMarker* m) {
  if (m->marker == codec::kCOM) {
    std::string text;
    // Stops once 60 characters are kept. Each byte outside printable ASCII (space to '~') becomes
    // '.'.
    for (uint32_t i = 0; i < m->dataLength && text.size() < kCommentPreview; ++i) {
      const char c = static_cast<char>(m->data[i]);
      text += (c >= ' ' && c <= '~') ? c : '.';
    }
    // The ellipsis appears only when the comment is longer than the preview. A 61-byte comment
    // shows 60 characters and then "...".
    return "comment \"" + text + (m->dataLength > kCommentPreview ? "...\"" : "\"");
  }
  // A full JFIF head gives the version from bytes 5 and 6, the unit from byte 7 and the densities
  // as big-endian 16-bit values. For example, bytes 1, 2 read as "1.02", and 0x01 0x2C reads as
  // 300. Only a unit below 3 indexes kUnits.
  if (startsWith(m, "JFIF\0", 5) && m->dataLength >= kJfifHeadBytes) {
    static const char* const kUnits[] = {"(aspect ratio)", "dots per inch", "dots per cm"};
    char text[96];
    std::snprintf(text, sizeof text, "JFIF %d.%02d, density %dx%d %s", m->data[5], m->data[6],
                  (m->data[8] << 8) | m->data[9], (m->data[10] << 8) | m->data[11],
                  m->data[7] < 3 ? kUnits[m->data[7]] : "(unknown unit)");
    return text;
  }
  // A JFIF segment shorter than its head falls through to the bare name. This is why the detailed
  // test must stay before this one.
  if (startsWith(m, "JFIF\0", 5)) return "JFIF";
  if (startsWith(m, "JFXX\0", 5)) return "JFIF extension (thumbnail)";
  if (startsWith(m, "Exif\0", 5)) return "Exif";
  if (startsWith(m, "ICC_PROFILE\0", 12)) return "ICC profile";
  if (startsWith(m, "http://ns.adobe.com/xap/1.0/\0", 29)) return "XMP";
  if (startsWith(m, "http://ns.adobe.com/xmp/extension/\0", 35)) return "XMP extension";
  // The transform is byte 11, so it is read only when all 12 head bytes are there. A shorter Adobe
  // segment is named without it.
  if (startsWith(m, "Adobe", 5) && m->dataLength >= kAdobeHeadBytes) {
    return "Adobe, transform " + std::to_string(m->data[11]);
  }
  if (startsWith(m, "Adobe", 5)) return "Adobe";
  if (startsWith(m, "Photoshop 3.0\0", 14)) return "Photoshop IRB";
  if (startsWith(m, "Ducky", 5)) return "Ducky";
  return "unknown";
}

} // namespace cli
