// SPDX-License-Identifier: MIT
// Uniform borders of packed bitmaps: the loader's decode of ffmpeg's padded
// photos, and the bitmap forms the search reads or declines.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "pixels/bitmap_borders.h"
#include "pixels/bitmap_loader.h"
#include "pixels/packed_bitmap.h"
#include "support/jpeg_judges.h"
#include "support/padded_photo.h"
#include "support/region_print.h"
#include "support/test_files.h"

namespace {

using transform::BorderOutcome;
using transform::FrameRect;

constexpr int kBleed = 2; // pixels of border next to the picture that coding noise may take along

// A JPEG file loaded as the document loads it; freed at the end.
struct LoadedBitmap {
  platform::GlobalHandle handle = nullptr;
  const uint8_t* packed = nullptr;
  int blockWidth = 0, blockHeight = 0;
  explicit LoadedBitmap(const std::string& path) {
    handle = pixels::LoadJpegBitmap(path.c_str(), &blockWidth, &blockHeight);
    if (handle != nullptr) packed = static_cast<const uint8_t*>(platform::globalLock(handle));
  }
  ~LoadedBitmap() {
    if (handle == nullptr) return;
    platform::globalUnlock(handle);
    platform::globalFree(handle);
  }
};

// The content found holds the whole picture and at most kBleed pixels of border beside it.
::testing::AssertionResult holdsPicture(const FrameRect& found, const testsupport::PaddedPhoto& photo) {
  const int64_t right = int64_t{found.x} + found.width, bottom = int64_t{found.y} + found.height;
  const bool holds =
      found.x <= photo.x && found.y <= photo.y && right >= photo.x + photo.width && bottom >= photo.y + photo.height;
  const bool tight = found.x + kBleed >= photo.x && found.y + kBleed >= photo.y &&
                     right <= photo.x + photo.width + kBleed && bottom <= photo.y + photo.height + kBleed;
  if (holds && tight) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "found " << transform::regionText(found);
}

TEST(BitmapBorders, FindsTheBorderOfFfmpegsPaddedPhotos) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  struct Case {
    const char* name;
    testsupport::PaddedPhoto photo;
    int bitCount; // of the loaded bitmap
  };
  testsupport::PaddedPhoto scanner; // white all round, 4:2:0
  testsupport::PaddedPhoto letterbox{320, 180, 0, 40, 320, 260, "black", "yuvj444p"};
  testsupport::PaddedPhoto greyRight{200, 120, 0, 0, 260, 120, "gray", "yuvj422p"};
  const Case cases[] = {{"scanner's white border", scanner, 24},
                        {"black letterbox top and bottom", letterbox, 24},
                        {"grey border on the right only, 4:2:2", greyRight, 24}};
  testsupport::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path("padded.jpg");
    ASSERT_TRUE(testsupport::makePaddedPhoto(path, c.photo));
    LoadedBitmap bitmap(path);
    ASSERT_NE(bitmap.packed, nullptr);
    EXPECT_EQ(pixels::bitmapBitCount(bitmap.packed), c.bitCount);
    const transform::BorderResult found = pixels::detectBitmapBorders(bitmap.packed);
    EXPECT_EQ(found.outcome, BorderOutcome::Found);
    EXPECT_TRUE(holdsPicture(found.content, c.photo));
  }
}

TEST(BitmapBorders, ThePhotoAloneHasNoBorder) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  testsupport::ScratchDir dir;
  const testsupport::PaddedPhoto bare{320, 200, 0, 0, 320, 200, "white", "yuvj420p"};
  ASSERT_TRUE(testsupport::makePaddedPhoto(dir.path("bare.jpg"), bare));
  LoadedBitmap bitmap(dir.path("bare.jpg"));
  ASSERT_NE(bitmap.packed, nullptr);
  const transform::BorderResult found = pixels::detectBitmapBorders(bitmap.packed);
  EXPECT_EQ(found.outcome, BorderOutcome::NoBorder);
  EXPECT_EQ(found.content, (FrameRect{0, 0, 320, 200}));
}

// A grey bitmap (the loader's form for one-component files), built by hand:
// a dark band over the top rows, which the bitmap stores last.
TEST(BitmapBorders, ReadsGreyBitmapsTopRowFirst) {
  constexpr long kWidth = 40, kHeight = 30, kBand = 5;
  platform::GlobalHandle handle = pixels::createBitmapBlock(kWidth, kHeight, 8);
  ASSERT_NE(handle, nullptr);
  auto* packed = static_cast<uint8_t*>(platform::globalLock(handle));
  uint8_t* palette = packed + pixels::kBitmapHeaderSize;
  for (int i = 0; i < 256; ++i) std::memset(palette + i * pixels::kBitmapColorEntrySize, i, 3);
  uint8_t* bits = pixels::BitmapBits(packed);
  const long stride = pixels::bitmapStride(kWidth, 8);
  for (long y = 0; y < kHeight; ++y) // image row y is bitmap row kHeight - 1 - y
    for (long x = 0; x < kWidth; ++x)
      bits[(kHeight - 1 - y) * stride + x] = y < kBand ? 3 : uint8_t(40 + (x * 31 + y * 17) % 200);
  const transform::BorderResult found = pixels::detectBitmapBorders(packed);
  EXPECT_EQ(found.outcome, BorderOutcome::Found);
  EXPECT_EQ(found.content, (FrameRect{0, kBand, kWidth, kHeight - kBand}));
  platform::globalUnlock(handle);
  platform::globalFree(handle);
}

// Forms the search declines report the whole image without a border.
TEST(BitmapBorders, DeclinesPaletteBitmaps) {
  platform::GlobalHandle handle = pixels::createBitmapBlock(30, 20, 4);
  ASSERT_NE(handle, nullptr);
  const auto* packed = static_cast<const uint8_t*>(platform::globalLock(handle));
  transform::PixelRows rows;
  EXPECT_FALSE(pixels::bitmapPixelRows(packed, &rows));
  const transform::BorderResult found = pixels::detectBitmapBorders(packed);
  EXPECT_EQ(found.outcome, BorderOutcome::NoBorder);
  EXPECT_EQ(found.content, (FrameRect{0, 0, 30, 20}));
  platform::globalUnlock(handle);
  platform::globalFree(handle);
  EXPECT_EQ(pixels::detectBitmapBorders(nullptr).outcome, BorderOutcome::NoBorder);
}

} // namespace
