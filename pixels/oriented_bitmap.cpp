// SPDX-License-Identifier: MIT
// Orienting a packed bitmap: each shown pixel fetched from the stored pixel
// it maps to; rows of both run bottom-up.
#include "pixels/oriented_bitmap.h"

#include <cstddef>
#include <cstring>

#include "pixels/bitmap_loader.h"
#include "pixels/packed_bitmap.h"

namespace pixels {

namespace {

constexpr size_t kInfoWidth = 4, kInfoHeight = 8, kInfoSizeImage = 20; // header field offsets
constexpr int kBitsPerByte = 8;

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

} // namespace

bool canOrientBitmap(const uint8_t* packed) {
  if (packed == nullptr || BitmapWidth(packed) == 0) return false;
  uint32_t headerSize;
  std::memcpy(&headerSize, packed, sizeof headerSize);
  const int bits = bitmapBitCount(packed);
  return headerSize != kBitmapCoreHeaderSize && (bits == 8 || bits == 24 || bits == 32) &&
         BitmapWidth(packed) <= INT32_MAX && BitmapHeight(packed) <= INT32_MAX;
}

platform::GlobalHandle orientBitmap(const uint8_t* packed, transform::Orientation o) {
  if (!canOrientBitmap(packed)) return nullptr;
  const transform::OrientedImage image{o, int(BitmapWidth(packed)), int(BitmapHeight(packed))};
  const int bits = bitmapBitCount(packed), bytes = bits / kBitsPerByte;
  const size_t head = size_t(BitmapBits(packed) - packed); // header and colour table
  const long fromStride = bitmapStride(image.width, bits), toStride = bitmapStride(image.shownWidth(), bits);
  const size_t rows = size_t(toStride) * size_t(image.shownHeight());
  platform::GlobalHandle handle = platform::globalAllocZeroed(head + rows);
  auto* out = static_cast<uint8_t*>(platform::globalLock(handle));
  if (out == nullptr) {
    platform::globalFree(handle);
    return nullptr;
  }
  std::memcpy(out, packed, head);
  put32(out + kInfoWidth, uint32_t(image.shownWidth()));
  put32(out + kInfoHeight, uint32_t(image.shownHeight()));
  put32(out + kInfoSizeImage, uint32_t(rows));
  const uint8_t* from = BitmapBits(packed);
  uint8_t* to = out + head;
  // The address of a stored pixel; along a shown row the stored pixels lie a fixed step apart.
  auto storedAt = [&](transform::ImagePoint s) {
    return ptrdiff_t(image.height - 1 - s.y) * fromStride + ptrdiff_t(s.x) * bytes;
  };
  const ptrdiff_t step = storedAt(image.storedPixel({1, 0})) - storedAt(image.storedPixel({0, 0}));
  for (int y = 0; y < image.shownHeight(); ++y) {
    uint8_t* row = to + size_t(image.shownHeight() - 1 - y) * size_t(toStride);
    ptrdiff_t at = storedAt(image.storedPixel({0, y}));
    for (int x = 0; x < image.shownWidth(); ++x, at += step)
      std::memcpy(row + size_t(x) * size_t(bytes), from + at, size_t(bytes));
  }
  platform::globalUnlock(handle);
  return handle;
}

} // namespace pixels
