// SPDX-License-Identifier: MIT
// Updating the pixel dimensions that an Exif segment records, in the TIFF
// structure after its "Exif\0\0" header (either byte order).
#include "transform/transform_request.h"

namespace transform {

namespace {

constexpr uint32_t kIfdEntrySize = 12;   // tag, type, count, value
constexpr uint32_t kIfdCountSize = 2;    // entry count ahead of the entries
constexpr uint16_t kTiffMagic = 0x2A;    // 42
constexpr uint16_t kTagExifIfd = 0x8769; // pointer to the Exif IFD
constexpr uint16_t kTagPixelXDimension = 0xA002;
constexpr uint16_t kTagPixelYDimension = 0xA003;
constexpr uint16_t kTypeLong = 4; // 32-bit unsigned

// Reads and writes TIFF numbers in the structure's own byte order.
struct TiffBytes {
  uint8_t* data;     // start of the TIFF header
  bool littleEndian; // "II" order

  uint32_t get16(uint32_t at) const {
    return littleEndian ? data[at] | data[at + 1] << 8 : data[at] << 8 | data[at + 1];
  }
  uint32_t get32(uint32_t at) const {
    return littleEndian ? get16(at) | get16(at + 2) << 16 : get16(at) << 16 | get16(at + 2);
  }
  void put16(uint32_t at, uint32_t value) const {
    uint8_t high = static_cast<uint8_t>(value >> 8), low = static_cast<uint8_t>(value);
    data[at] = littleEndian ? low : high;
    data[at + 1] = littleEndian ? high : low;
  }
  void put32(uint32_t at, uint32_t value) const {
    put16(at + (littleEndian ? 0 : 2), value & 0xFFFF);
    put16(at + (littleEndian ? 2 : 0), value >> 16);
  }
};

} // namespace

void updateExifDimensions(uint8_t* data, uint32_t length, uint32_t width, uint32_t height) {
  if (length < kIfdEntrySize) return;
  TiffBytes tiff{data, false};
  uint32_t firstIfd;
  if (data[0] == 'I' && data[1] == 'I') {
    tiff.littleEndian = true;
    if (tiff.get16(2) != kTiffMagic || data[6] != 0 || data[7] != 0) return;
    firstIfd = data[4] + 256u * data[5];
  } else if (data[0] == 'M' && data[1] == 'M') {
    if (tiff.get16(2) != kTiffMagic || data[4] != 0 || data[5] != 0) return;
    firstIfd = 256u * data[6] + data[7];
  } else {
    return;
  }

  if (firstIfd > length - kIfdCountSize) return;
  uint32_t entries = tiff.get16(firstIfd);
  if (entries == 0) return;
  uint32_t at = firstIfd + kIfdCountSize;
  for (; entries > 0 && at <= length - kIfdEntrySize; entries--, at += kIfdEntrySize) {
    if (tiff.get16(at) == kTagExifIfd) break;
  }
  if (entries == 0 || at > length - kIfdEntrySize) return;

  uint32_t pointer = tiff.get32(at + 8);
  if (pointer >> 16 != 0) return;
  uint32_t exifIfd = pointer & 0xFFFF;
  if (exifIfd > length - kIfdCountSize) return;
  entries = tiff.get16(exifIfd);
  if (entries < 2) return;
  at = exifIfd + kIfdCountSize;
  for (; entries > 0 && at <= length - kIfdEntrySize; entries--, at += kIfdEntrySize) {
    uint32_t tag = tiff.get16(at);
    if (tag != kTagPixelXDimension && tag != kTagPixelYDimension) continue;
    uint32_t value = tag == kTagPixelXDimension ? width : height;
    tiff.put16(at + 2, kTypeLong);
    tiff.put32(at + 4, 1);
    tiff.put32(at + 8, value & 0xFFFF);
  }
}

} // namespace transform
