// SPDX-License-Identifier: MIT
// Uniform borders of the document's packed bitmap.
#include "pixels/bitmap_borders.h"

#include <cstdint>
#include <vector>

#include "pixels/bitmap_loader.h"
#include "pixels/packed_bitmap.h"

namespace pixels {

namespace {

constexpr int kGreyBits = 8;             // grey bitmap depth
constexpr int kColourBits = 24;          // blue, green, red
constexpr int kPaddedColourBits = 32;    // blue, green, red, reserved
constexpr uint32_t kMaxSide = INT32_MAX; // larger sizes are negative (top-down) in the header

} // namespace

bool bitmapPixelRows(const uint8_t* packed, transform::PixelRows* rows) {
  if (packed == nullptr) return false;
  const int bits = bitmapBitCount(packed);
  if (bits == kGreyBits) {
    std::vector<uint32_t> palette;
    if (!CreateBitmapPalette(packed, palette) || !bitmapIsGreyRamp(palette)) return false;
  } else if (bits != kColourBits && bits != kPaddedColourBits) {
    return false;
  }
  const uint32_t width = BitmapWidth(packed), height = BitmapHeight(packed);
  if (width > kMaxSide || height > kMaxSide) return false;
  const ptrdiff_t stride = bitmapStride(long(width), bits);
  const uint8_t* bottom = BitmapBits(packed);
  *rows = {height == 0 ? bottom : bottom + stride * ptrdiff_t(height - 1), -stride, width, height, bits / 8, true};
  return true;
}

transform::BorderResult detectBitmapBorders(const uint8_t* packed, int tolerance, transform::BorderReach reach) {
  transform::PixelRows rows;
  if (bitmapPixelRows(packed, &rows)) return transform::detectBorders(rows, tolerance, reach);
  transform::BorderResult none; // the whole image, as far as the header tells
  if (packed != nullptr && BitmapWidth(packed) <= kMaxSide && BitmapHeight(packed) <= kMaxSide) {
    none.imageWidth = int(BitmapWidth(packed));
    none.imageHeight = int(BitmapHeight(packed));
    none.content = {0, 0, none.imageWidth, none.imageHeight};
  }
  return none;
}

} // namespace pixels
