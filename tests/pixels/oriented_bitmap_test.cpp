// SPDX-License-Identifier: MIT
// Orienting packed bitmaps: every shown pixel is the stored pixel its
// orientation maps it to, for each depth the loader makes; others are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "pixels/bitmap_loader.h"
#include "pixels/oriented_bitmap.h"
#include "pixels/packed_bitmap.h"

namespace {

using transform::Orientation;
using namespace transform;

// The bytes of pixel (x, y) (y from the top) of a locked bitmap.
uint8_t* pixelAt(uint8_t* packed, int x, int y) {
  // pixelAt flips the row index because rows are stored bottom-up: in a 3-row bitmap, y = 0 (the
  // top) is stored row 2. The x * (bits / 8) step only addresses whole-byte pixels, which is why
  // the tests use 8 and 24 bits.
  const int bits = pixels::bitmapBitCount(packed);
  const long stride = pixels::bitmapStride(long(pixels::BitmapWidth(packed)), bits);
  return pixels::BitmapBits(packed) + (long(pixels::BitmapHeight(packed)) - 1 - y) * stride + x * (bits / 8);
}

TEST(OrientedBitmap, EveryPixelComesFromWhereItsOrientationSays) {
  // Both depths are byte-aligned, one byte or three bytes per pixel, so pixelAt can address them
  // directly.
  for (int bits : {8, 24}) {
    const int width = 5, height = 3; // rows padded to whole words at both depths
    platform::GlobalHandle stored = pixels::createBitmapBlock(width, height, bits);
    auto* packed = static_cast<uint8_t*>(platform::globalLock(stored));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int b = 0; b < bits / 8; ++b) pixelAt(packed, x, y)[b] = uint8_t(16 * y + x + 100 * b);
    // All eight orientations, each checked against the mapping that OrientedImage computes
    // independently.
    for (Orientation o : {TransformNone, TransformFlipH, TransformFlipV, TransformTranspose, TransformTransverse,
                          TransformRot90, TransformRot180, TransformRot270}) {
      const transform::OrientedImage image{o, width, height};
      platform::GlobalHandle shown = pixels::orientBitmap(packed, o);
      ASSERT_NE(shown, nullptr);
      auto* out = static_cast<uint8_t*>(platform::globalLock(shown));
      ASSERT_EQ(int(pixels::BitmapWidth(out)), image.shownWidth());
      ASSERT_EQ(int(pixels::BitmapHeight(out)), image.shownHeight());
      // The oriented block must be large enough for everything its own header claims.
      ASSERT_TRUE(pixels::bitmapFits(out, platform::globalSize(shown)));
      for (int y = 0; y < image.shownHeight(); ++y)
        for (int x = 0; x < image.shownWidth(); ++x) {
          // storedPixel maps a shown coordinate back to the stored pixel it must show. For
          // example, with a 5x3 image, TransformRot180 maps shown (0, 0) to stored (4, 2).
          const transform::ImagePoint s = image.storedPixel({x, y});
          for (int b = 0; b < bits / 8; ++b)
            EXPECT_EQ(pixelAt(out, x, y)[b], pixelAt(packed, s.x, s.y)[b]) << bits << " bits, kind " << o;
        }
      if (bits == 8) {
        // At 8 bits, the 1024 bytes just before the pixels are the 256 four-byte colour entries,
        // and they must be carried over unchanged.
        EXPECT_EQ(std::memcmp(pixels::BitmapBits(out) - 1024, pixels::BitmapBits(packed) - 1024, 1024),
                  0); // the palette
      }
      platform::globalUnlock(shown);
      platform::globalFree(shown);
    }
    platform::globalUnlock(stored);
    platform::globalFree(stored);
  }
}

TEST(OrientedBitmap, RefusesDepthsItCannotMove) {
  // One-bit pixels are not byte-addressable and are refused: canOrientBitmap reports false and
  // orientBitmap returns null. A null bitmap is refused as well.
  platform::GlobalHandle oneBit = pixels::createBitmapBlock(9, 9, 1);
  auto* packed = static_cast<uint8_t*>(platform::globalLock(oneBit));
  EXPECT_FALSE(pixels::canOrientBitmap(packed));
  EXPECT_EQ(pixels::orientBitmap(packed, TransformRot90), nullptr);
  EXPECT_FALSE(pixels::canOrientBitmap(nullptr));
  platform::globalUnlock(oneBit);
  platform::globalFree(oneBit);
}

} // namespace
