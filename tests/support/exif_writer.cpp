// SPDX-License-Identifier: MIT
// Test-side Exif writer.
#include "exif_writer.h"

#include <algorithm>

#include "jpeg_segments.h"

namespace testsupport {

namespace {

constexpr size_t kTiffStart = 6; // after "Exif\0\0"
constexpr uint16_t kAscii = 2;   // TIFF field types
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kUndefined = 7;

// One IFD entry; `value` is the inline value or, for data stored apart, filled in later.
struct Entry {
  uint16_t tag, type;
  uint32_t count, value;
};

// The byte order is read from the payload itself, with "MM" meaning big-endian; until the order
// bytes exist every get and put treats the payload as little-endian, so makeExif writes them
// before any number.
bool bigEndianPayload(const std::vector<uint8_t>& payload) {
  return payload.size() > kTiffStart && payload[kTiffStart] == 'M';
}

// Appends an IFD at the end of `out` (offsets relative to the TIFF header) and
// returns the payload offset of its next-IFD link.
size_t putIfd(std::vector<uint8_t>& out, const std::vector<Entry>& entries) {
  // Each IFD takes a 2-byte count, 12 bytes per entry and a 4-byte link, e.g. 3 entries take 42
  // bytes; resize zero-fills, so the link reads 0 (no next IFD) unless patched.
  size_t at = out.size();
  out.resize(at + 2 + 12 * entries.size() + 4);
  exifPut16(out, at, static_cast<uint32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); i++) {
    size_t e = at + 2 + 12 * i;
    exifPut16(out, e, entries[i].tag);
    exifPut16(out, e + 2, entries[i].type);
    exifPut32(out, e + 4, entries[i].count);
    // A single SHORT sits in the first two bytes of the 4-byte value field, which stay zero beyond
    // it; everything else is written as 32 bits.
    if (entries[i].type == kShort && entries[i].count == 1) {
      exifPut16(out, e + 8, entries[i].value);
    } else {
      exifPut32(out, e + 8, entries[i].value);
    }
  }
  return out.size() - 4;
}

// TIFF offsets count from the TIFF header, so this is where the next appended byte will be, as an
// offset.
uint32_t tiffOffset(const std::vector<uint8_t>& out) { return static_cast<uint32_t>(out.size() - kTiffStart); }

} // namespace

uint32_t exifGet16(const std::vector<uint8_t>& p, size_t at) {
  return bigEndianPayload(p) ? p[at] << 8 | p[at + 1] : p[at] | p[at + 1] << 8;
}

uint32_t exifGet32(const std::vector<uint8_t>& p, size_t at) {
  // Two 16-bit halves, combined in the payload's order.
  return bigEndianPayload(p) ? exifGet16(p, at) << 16 | exifGet16(p, at + 2)
                             : exifGet16(p, at) | exifGet16(p, at + 2) << 16;
}

void exifPut16(std::vector<uint8_t>& p, size_t at, uint32_t value) {
  bool big = bigEndianPayload(p);
  // Only the low 16 bits of value are written.
  p[at + (big ? 1 : 0)] = static_cast<uint8_t>(value);
  p[at + (big ? 0 : 1)] = static_cast<uint8_t>(value >> 8);
}

void exifPut32(std::vector<uint8_t>& p, size_t at, uint32_t value) {
  bool big = bigEndianPayload(p);
  exifPut16(p, at + (big ? 2 : 0), value & 0xFFFF);
  exifPut16(p, at + (big ? 0 : 2), value >> 16);
}

std::vector<uint8_t> makeExif(const ExifSpec& spec, ExifLayout* layout) {
  ExifLayout where;
  std::vector<uint8_t> out = {'E', 'x', 'i', 'f', 0, 0};
  const uint8_t order = spec.bigEndian ? 'M' : 'I';
  // The order bytes go in first, then exifPut16 writes the magic 42 and exifPut32 the IFD0 offset
  // 8, directly after the 8-byte header.
  out.insert(out.end(), {order, order, 0, 0, 0, 0, 0, 0});
  exifPut16(out, kTiffStart + 2, 0x2A);
  exifPut32(out, kTiffStart + 4, 8);

  // IFD0: ImageWidth, ImageLength, Make, Orientation, Exif IFD pointer (in tag order).
  const uint16_t type = spec.dimensionType != 0 ? spec.dimensionType : spec.shortDimensions ? kShort : kLong;
  std::vector<Entry> ifd0;
  if (spec.imageSize) {
    ifd0.push_back({0x0100, type, 1, spec.width});
    ifd0.push_back({0x0101, type, 1, spec.height});
  }
  // The count includes the terminating NUL; the value 0 is replaced by the string's offset in the
  // loop below.
  if (!spec.make.empty()) ifd0.push_back({0x010F, kAscii, static_cast<uint32_t>(spec.make.size() + 1), 0});
  if (spec.orientation != 0) ifd0.push_back({0x0112, spec.orientationType, 1, static_cast<uint32_t>(spec.orientation)});
  // The Exif IFD pointer starts at 0 and is replaced by the Exif IFD's offset in the loop below.
  if (spec.dimensions) ifd0.push_back({0x8769, kLong, 1, 0});
  where.ifd0 = out.size();
  size_t ifd0Link = putIfd(out, ifd0);
  // Out-of-entry data is appended after IFD0 in entry order, and each value field at ifd0 + 2 + 12
  // * i + 8 is patched to point at it.
  for (size_t i = 0; i < ifd0.size(); i++) {
    size_t valueAt = where.ifd0 + 2 + 12 * i + 8;
    // orientationEntry marks the start of the entry, 8 bytes before its value field.
    if (ifd0[i].tag == 0x0112) where.orientationEntry = valueAt - 8;
    if (ifd0[i].tag == 0x010F) {
      exifPut32(out, valueAt, tiffOffset(out));
      out.insert(out.end(), spec.make.begin(), spec.make.end());
      out.push_back(0);
    }
    if (ifd0[i].tag == 0x8769) {
      exifPut32(out, valueAt, tiffOffset(out));
      where.exifIfd = out.size();
      // The Exif IFD holds tag 0x9000 as 4 inline UNDEFINED bytes plus PixelXDimension and
      // PixelYDimension in the chosen type.
      putIfd(out, {{0x9000, kUndefined, 4, 0x30333230}, {0xA002, type, 1, spec.width}, {0xA003, type, 1, spec.height}});
    }
  }

  if (!spec.thumbnail.empty()) {
    // IFD0's link is patched only when there is a thumbnail; otherwise it stays 0 and no IFD1
    // exists.
    exifPut32(out, ifd0Link, tiffOffset(out));
    where.ifd1 = out.size();
    const uint32_t length = static_cast<uint32_t>(spec.thumbnail.size());
    // IFD1 holds Compression 6, JPEGInterchangeFormat (offset patched below) and
    // JPEGInterchangeFormatLength.
    putIfd(out, {{0x0103, kShort, 1, 6}, {0x0201, kLong, 1, 0}, {0x0202, kLong, 1, length}});
    // where.ifd1 + 2 + 12 + 8 is the value field of IFD1's second entry, pointed at the thumbnail
    // appended next.
    exifPut32(out, where.ifd1 + 2 + 12 + 8, tiffOffset(out));
    where.thumbnail = out.size();
    out.insert(out.end(), spec.thumbnail.begin(), spec.thumbnail.end());
  }
  if (layout) *layout = where;
  return out;
}

std::vector<uint8_t> insertApp1(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& payload) {
  size_t at = 2; // after SOI
  // Only an APP0 right after SOI is skipped; its length counts itself but not the marker, so e.g.
  // length 16 gives at = 4 + 16 = 20.
  if (jpeg.size() > 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) at = 4 + (jpeg[4] << 8 | jpeg[5]);
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<long>(at));
  // The segment length counts its own two bytes.
  const size_t length = payload.size() + 2;
  out.insert(out.end(), {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  out.insert(out.end(), payload.begin(), payload.end());
  out.insert(out.end(), jpeg.begin() + static_cast<long>(at), jpeg.end());
  return out;
}

std::vector<uint8_t> insertSegment(const std::vector<uint8_t>& jpeg, int marker, const std::vector<uint8_t>& payload) {
  size_t at = 2; // after SOI
  // Skips every leading APP0 and APP1, stopping at any other marker or when fewer than 4 bytes
  // remain.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && (jpeg[at + 1] == 0xE0 || jpeg[at + 1] == 0xE1))
    at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<long>(at));
  const size_t length = payload.size() + 2;
  out.insert(out.end(),
             {0xFF, static_cast<uint8_t>(marker), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  out.insert(out.end(), payload.begin(), payload.end());
  out.insert(out.end(), jpeg.begin() + static_cast<long>(at), jpeg.end());
  return out;
}

std::vector<std::vector<uint8_t>> exifPayloads(const std::vector<uint8_t>& jpeg) {
  std::vector<std::vector<uint8_t>> out;
  for (const Segment& s : listSegments(jpeg)) {
    // Only APP1 data of at least 6 bytes that starts with "Exif" followed by two zero bytes
    // counts.
    if (s.marker == 0xE1 && s.data.size() >= kTiffStart && std::equal(s.data.begin(), s.data.begin() + 4, "Exif") &&
        s.data[4] == 0 && s.data[5] == 0)
      out.push_back(s.data);
  }
  return out;
}

std::vector<uint8_t> makeExifWithGps(uint32_t degrees) {
  // Fixed little-endian ("II") header whose IFD0 starts at offset 8.
  std::vector<uint8_t> p = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto put16 = [&p](uint32_t v) { p.insert(p.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  const auto put32 = [&put16](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    put16(tag);
    put16(type);
    put32(count);
    put32(value);
  };
  // IFD0 at 8: 2 entries (8 + 2 + 24 + 4 = 38), the GPS IFD at 38: 2 entries (38 + 2 + 24 + 4 = 68), then the latitude.
  put16(2);
  entry(0x0112, 3, 1, 1);  // orientation 1
  entry(0x8825, 4, 1, 38); // the GPS IFD
  put32(0);
  put16(2);
  // The two ASCII bytes "N\0" fit inline, with 'N' as the low byte in little-endian order.
  entry(0x0001, 2, 2, 'N'); // GPSLatitudeRef "N"
  entry(0x0002, 5, 3, 68);  // GPSLatitude, three RATIONALs
  put32(0);
  // The three RATIONALs are degrees/1, 30/1 and 15/1.
  for (uint32_t value : {degrees, 1u, 30u, 1u, 15u, 1u}) put32(value);
  return p;
}

} // namespace testsupport
