// SPDX-License-Identifier: MIT
// The missing part of a damaged file: the cells the decoder never reached,
// and nothing of an intact one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pixels/bitmap_loader.h"
#include "pixels/lost_blocks.h"
#include "pixels/packed_bitmap.h"
#include "support/cli_runner.h"
#include "support/test_files.h"

namespace {

constexpr int kGrey = 128; // what an all-zero block decodes to

// The bitmap of a file as red, green, blue rows top-down (grey: one byte a pixel).
struct Decoded {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;
  bool grey(int x, int y) const {
    for (int c = 0; c < channels; ++c)
      if (pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(c)] != kGrey) return false;
    return true;
  }
  bool allGrey(const transform::FrameRect& r) const {
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        if (!grey(x, y)) return false;
    return true;
  }
};

Decoded decode(const std::string& path) {
  testing::internal::CaptureStderr(); // the decoder's warnings
  const pixels::BitmapLoadResult loaded = pixels::loadBitmap(path.c_str(), {});
  testing::internal::GetCapturedStderr();
  Decoded d;
  if (loaded.bitmap == nullptr) return d;
  const auto* packed = static_cast<const uint8_t*>(platform::globalLock(loaded.bitmap));
  d.width = int(pixels::BitmapWidth(packed));
  d.height = int(pixels::BitmapHeight(packed));
  d.channels = pixels::bitmapBitCount(packed) / 8;
  const size_t stride = size_t(pixels::bitmapStride(d.width, d.channels * 8));
  for (int y = d.height - 1; y >= 0; --y) // rows are stored bottom-up
    d.pixels.insert(d.pixels.end(), pixels::BitmapBits(packed) + stride * size_t(y),
                    pixels::BitmapBits(packed) + stride * size_t(y) + size_t(d.width * d.channels));
  platform::globalUnlock(loaded.bitmap);
  platform::globalFree(loaded.bitmap);
  return d;
}

TEST(LostBlocks, AFileCutShortLacksItsLastCellsAndAnIntactOneNothing) {
  const testsupport::ScratchDir dir;
  const std::string progressive = dir.path("progressive.jpg");
  ASSERT_EQ(testsupport::runCli({"transcode", testsupport::fixturePath("ff420_1920x1080_photo.jpg"), progressive,
                                 "--progressive", "--coding", "huffman"})
                .exitCode,
            0);
  const struct {
    const char* what;
    std::string source;
    int cellWidth, cellHeight; // the block grid
    int keptPercent;           // of the file's bytes
    int smoothed;              // cells at a lost part's edges that block smoothing (T.81 K.8) shades from
                               // their neighbours' DC values: only the cells inside show flat grey
  } cases[] = {
      {"sequential 4:2:0, half", testsupport::fixturePath("ff420_1920x1080_photo.jpg"), 16, 16, 50, 0},
      {"sequential 4:4:4, two thirds", testsupport::fixturePath("ff444_100x75_q10.jpg"), 8, 8, 66, 0},
      {"grey, a third", testsupport::fixturePath("gray_100x75.jpg"), 8, 8, 33, 0},
      {"progressive, its first scans only", progressive, 16, 16, 10, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(pixels::findLostBlocks(c.source.c_str()).empty()) << "intact";
    std::vector<uint8_t> bytes = testsupport::readFileBytes(c.source);
    bytes.resize(bytes.size() * size_t(c.keptPercent) / 100);
    const std::string cut = dir.path("cut.jpg");
    testsupport::writeFileBytes(cut, bytes);
    const std::vector<transform::FrameRect> lost = pixels::findLostBlocks(cut.c_str());
    const Decoded shown = decode(cut);
    ASSERT_FALSE(lost.empty());
    ASSERT_GT(shown.width, 0);
    for (const transform::FrameRect& r : lost) {
      const int inX = c.smoothed * c.cellWidth, inY = c.smoothed * c.cellHeight;
      const transform::FrameRect inside{r.x + inX, r.y + inY, std::max(0, r.width - 2 * inX),
                                        std::max(0, r.height - 2 * inY)};
      EXPECT_TRUE(shown.allGrey(inside)) << transform::regionText(r); // what the view would show flat grey
      EXPECT_EQ(r.x % c.cellWidth, 0);
      EXPECT_EQ(r.y % c.cellHeight, 0);
      EXPECT_LE(r.x + r.width, shown.width);
      EXPECT_LE(r.y + r.height, shown.height);
    }
    // The loss runs to the end: the last rectangle reaches the bottom right corner.
    EXPECT_EQ(lost.back().x + lost.back().width, shown.width);
    EXPECT_EQ(lost.back().y + lost.back().height, shown.height);
    // And begins right after a cell that came: the one before it is not flat grey.
    const transform::FrameRect first = lost.front();
    const int lastCellX = (shown.width - 1) / c.cellWidth * c.cellWidth;
    const transform::FrameRect before =
        first.x > 0 ? transform::FrameRect{first.x - c.cellWidth, first.y, c.cellWidth, c.cellHeight}
                    : transform::FrameRect{lastCellX, first.y - c.cellHeight, shown.width - lastCellX, c.cellHeight};
    EXPECT_FALSE(shown.allGrey(before)) << transform::regionText(before);
  }
}

TEST(LostBlocks, NothingForAFileThatCannotBeRead) {
  const testsupport::ScratchDir dir;
  testsupport::writeFileBytes(dir.path("text.jpg"), {'h', 'e', 'l', 'l', 'o'});
  EXPECT_TRUE(pixels::findLostBlocks(dir.path("text.jpg").c_str()).empty());
  EXPECT_TRUE(pixels::findLostBlocks(dir.path("missing.jpg").c_str()).empty());
}

} // namespace
