// SPDX-License-Identifier: MIT
// The packed bitmap helpers of the image document.
#include "pixels/packed_bitmap.h"

#include <cstdlib>
#include <cstring>

#include "pixels/bitmap_loader.h"

namespace pixels {

namespace {

// Field offsets of the two header kinds.
constexpr size_t kInfoWidth = 4, kInfoHeight = 8, kInfoBitCount = 14, kInfoCompression = 16, kInfoColorsUsed = 32;
// The core header keeps width, height and bit count as 16-bit fields at these offsets; the
// information header's width and height are 32-bit at 4 and 8.
constexpr size_t kCoreWidth = 4, kCoreHeight = 6, kCoreBitCount = 10;
// bitmapFits refuses a block shorter than this before get32 reads the header size from it.
constexpr size_t kHeaderSizeField = 4;   // bytes of the leading header size
constexpr uint32_t kUncompressed = 0;    // compression code of plain rows
// Put into every CreateBitmapPalette entry, so bitmapIsGreyRamp has to compare against the same
// opaque value.
constexpr uint32_t kOpaque = 0xFF000000; // alpha of palette entries
constexpr uint32_t kRampLevels = 256;    // entries of a grey ramp

// Little-endian reads byte by byte, so neither host byte order nor alignment matters; get32 joins
// two get16 reads.
uint32_t get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t get32(const uint8_t* p) { return get16(p) | get16(p + 2) << 16; }

// Only a leading size of exactly 12 marks a core header; every other size is read as an
// information header, and bitmapFits checks that such a size is at least kBitmapHeaderSize.
bool isCore(const uint8_t* packed) { return get32(packed) == kBitmapCoreHeaderSize; }

int entrySize(const uint8_t* packed) { return isCore(packed) ? kBitmapCoreColorEntrySize : kBitmapColorEntrySize; }

// Colour entries implied by the depth alone.
uint32_t depthColors(int bits) { return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0; }

// Core headers allow only 1, 4, 8 and 24 bits; 16 and 32 need an information header.
bool validDepth(int bits, bool core) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 24 || (!core && (bits == 16 || bits == 32));
}

// A width or height by magnitude: the information header's fields are signed.
uint64_t magnitude(uint32_t field, bool core) { return core ? field : uint64_t(std::llabs(int64_t(int32_t(field)))); }

} // namespace

// A core width is 16 bits, so it never exceeds 65535; an information width comes back raw,
// negative values included.
uint32_t BitmapWidth(const uint8_t* packed) {
  return isCore(packed) ? get16(packed + kCoreWidth) : get32(packed + kInfoWidth);
}

uint32_t BitmapHeight(const uint8_t* packed) {
  return isCore(packed) ? get16(packed + kCoreHeight) : get32(packed + kInfoHeight);
}

int bitmapBitCount(const uint8_t* packed) {
  return int(get16(packed + (isCore(packed) ? kCoreBitCount : kInfoBitCount)));
}

// A non-zero colours-used count wins even at 24 or 32 bits; a core header always takes the depth's
// count.
uint32_t BitmapColorCount(const uint8_t* packed) {
  if (!isCore(packed)) {
    uint32_t used = get32(packed + kInfoColorsUsed);
    if (used != 0) return used;
  }
  return depthColors(bitmapBitCount(packed));
}

size_t BitmapPaletteSize(const uint8_t* packed) { return size_t(BitmapColorCount(packed)) * size_t(entrySize(packed)); }

// The colour table sits right after the header, so the rows start past both: a 40-byte header at 8
// bits with colours used 0 puts them at 40 + 256 × 4 = 1064.
const uint8_t* BitmapBits(const uint8_t* packed) { return packed + get32(packed) + BitmapPaletteSize(packed); }

uint8_t* BitmapBits(uint8_t* packed) { return packed + get32(packed) + BitmapPaletteSize(packed); }

// The header size is checked against the block before any other field is read, so the bit count
// (offset 10 or 14) always lies inside the block.
bool bitmapFits(const uint8_t* packed, size_t blockSize) {
  if (packed == nullptr || blockSize < kHeaderSizeField) return false;
  const uint32_t headerSize = get32(packed);
  const bool core = headerSize == kBitmapCoreHeaderSize;
  if ((!core && headerSize < uint32_t(kBitmapHeaderSize)) || headerSize > blockSize) return false;
  const int bits = bitmapBitCount(packed);
  if (!validDepth(bits, core) || (!core && get32(packed + kInfoCompression) != kUncompressed)) return false;
  // Summed in 64 bits so that a huge colours-used count times the entry size cannot wrap past the
  // block size.
  const uint64_t start = uint64_t(headerSize) + BitmapPaletteSize(packed);
  if (start > blockSize) return false;
  const uint64_t rows = magnitude(BitmapHeight(packed), core);
  const uint64_t stride = uint64_t(bitmapStride(long(magnitude(BitmapWidth(packed), core)), bits));
  // Dividing the bytes left by the row count avoids overflowing stride × rows: with stride 12, 10
  // rows and start 1064 the block needs at least 1184 bytes; a zero height passes at any width.
  return rows == 0 || stride <= (blockSize - start) / rows;
}

// Entries are read from the end of the header onward in steps of 3 (core) or 4 bytes, for the
// count that BitmapColorCount gives.
bool CreateBitmapPalette(const uint8_t* packed, std::vector<uint32_t>& palette) {
  palette.clear();
  const uint32_t count = BitmapColorCount(packed);
  if (count == 0) return false;
  const int step = entrySize(packed);
  const uint8_t* entry = packed + get32(packed); // blue, green, red[, reserved]
  palette.reserve(count);
  for (uint32_t i = 0; i < count; ++i, entry += step)
    palette.push_back(kOpaque | uint32_t(entry[2]) << 16 | uint32_t(entry[1]) << 8 | entry[0]);
  return true;
}

// Needs exactly 256 entries, each opaque with equal red, green and blue of value i, so a shorter
// grey table is not a ramp.
bool bitmapIsGreyRamp(const std::vector<uint32_t>& palette) {
  if (palette.size() != kRampLevels) return false;
  for (uint32_t i = 0; i < kRampLevels; ++i)
    if (palette[i] != (kOpaque | i << 16 | i << 8 | i)) return false;
  return true;
}

// Copies the size recorded at allocation; both blocks are locked only for the copy, and the copy
// comes back unlocked.
platform::GlobalHandle CopyBitmapHandle(platform::GlobalHandle handle) {
  if (handle == nullptr) return nullptr;
  const size_t size = platform::globalSize(handle);
  platform::GlobalHandle copy = platform::globalAllocZeroed(size);
  if (copy == nullptr) return nullptr;
  std::memcpy(platform::globalLock(copy), platform::globalLock(handle), size);
  platform::globalUnlock(handle);
  platform::globalUnlock(copy);
  return copy;
}

} // namespace pixels
