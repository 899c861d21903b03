// SPDX-License-Identifier: MIT
// The crop driver judged by ffmpeg: the output's planes are the source's
// planes in the frame, sample for sample, and an extension is exactly mid-grey.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/image_planes.h"
#include "support/test_files.h"
#include "transform/drivers.h"

namespace {

using testsupport::fixturePath;
using testsupport::ImagePlanes;

constexpr int kMidGrey = 128;

struct CropCase {
  const char* fixture;
  int iMCUWidth, iMCUHeight; // block grid of the fixture
  int x, y, width, height;
};

class CropInside : public ::testing::TestWithParam<CropCase> {};

// Regions inside the image: the output starts at the grid line at or left
// of (x, y) and keeps the requested right and bottom edges.
TEST_P(CropInside, OutputIsTheSourceRegionFromTheGridLine) {
  const CropCase& c = GetParam();
  testsupport::ScratchDir dir;
  std::string out = dir.path("out.jpg");
  for (transform::CodingMethod coding : {transform::CodingMethod::Huffman, transform::CodingMethod::Optimized}) {
    ASSERT_EQ(transform::cropJpegFile(fixturePath(c.fixture).c_str(), out.c_str(), {c.x, c.y, c.width, c.height}, "",
                                      transform::WriteOptions{.coding = coding}),
              1);
    ImagePlanes source = testsupport::judgePlanes(fixturePath(c.fixture));
    ImagePlanes output = testsupport::judgePlanes(out);
    int x0 = static_cast<int>(c.x) / c.iMCUWidth * c.iMCUWidth;
    int y0 = static_cast<int>(c.y) / c.iMCUHeight * c.iMCUHeight;
    EXPECT_EQ(output.width, static_cast<int>(c.x + c.width) - x0);
    EXPECT_EQ(output.height, static_cast<int>(c.y + c.height) - y0);
    EXPECT_TRUE(testsupport::sameRegion(output, 0, 0, source, x0, y0, output.width, output.height));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, CropInside,
    ::testing::Values(CropCase{"ff420_227x149_q31.jpg", 16, 16, 32, 48, 100, 64},  // aligned, no workspace needed below
                      CropCase{"ff420_227x149_q31.jpg", 16, 16, 0, 0, 101, 77},    // top-left part
                      CropCase{"ff420_227x149_q31.jpg", 16, 16, 37, 21, 190, 128}, // unaligned, to the right edge
                      CropCase{"ff422_100x75_q8.jpg", 16, 16, 16, 8, 84, 67}, // to both edges (ffmpeg writes 2x2 luma)
                      CropCase{"ff444_100x75_q10.jpg", 8, 16, 13, 3, 50, 40}, // 4:4:4 written with 1x2 factors
                      CropCase{"h444_24x16_rst2.jpg", 8, 8, 5, 3, 15, 10},    // unaligned on an 8x8 grid, restarts
                      CropCase{"gray_100x75.jpg", 8, 8, 24, 16, 33, 59},      // greyscale
                      CropCase{"h411_64x32.jpg", 32, 8, 32, 8, 32, 24},       // 4:1:1
                      CropCase{"stb420_100x75_q50.jpg", 16, 16, 48, 32, 52, 43}), // stb's encoder
    [](const ::testing::TestParamInfo<CropCase>& info) { return "case" + std::to_string(info.index); });

struct ExtendCase {
  const char* name;
  const char* fixture;
  int x, y, width, height;
  int placedX, placedY; // where the source lands in the output
  int greyX, greyY;     // where the grey starts past it: its partial last iMCU column and row are kept whole
};

TEST(CropExtend, SourceSitsWholeInAnExactlyMidGreyCanvas) {
  const ExtendCase cases[] = {
      // 10 pixels wider than a 4:2:0 image 100 wide: its partial last iMCU column (96..111) is kept whole.
      {"wider by 10", "ff420_100x75_q2.jpg", 0, 0, 110, 75, 0, 0, 112, 80},
      // An offset of 10 rounds down to the 16-pixel grid: the image stays at 0.
      {"wider, offset 10", "ff420_100x75_q2.jpg", 10, 0, 110, 75, 0, 0, 112, 80},
      {"taller only", "ff420_100x75_q2.jpg", 0, 40, 100, 200, 0, 32, 112, 112},
      {"both, offset 32,16", "ff444_100x75_q10.jpg", 32, 16, 180, 120, 32, 16, 136, 96}, // an 8x16 grid
      {"greyscale canvas", "gray_100x75.jpg", 8, 8, 120, 90, 8, 8, 112, 88},
  };
  for (const ExtendCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    std::string out = dir.path("out.jpg");
    ASSERT_EQ(transform::cropJpegFile(fixturePath(c.fixture).c_str(), out.c_str(), {c.x, c.y, c.width, c.height}, ""),
              1);
    ImagePlanes source = testsupport::judgePlanes(fixturePath(c.fixture));
    ImagePlanes output = testsupport::judgePlanes(out);
    ASSERT_EQ(output.width, static_cast<int>(c.width));
    ASSERT_EQ(output.height, static_cast<int>(c.height));
    // Every pixel of the source, to its last row and column.
    EXPECT_TRUE(testsupport::sameRegion(output, c.placedX, c.placedY, source, 0, 0, source.width, source.height));
    const int right = std::min(c.greyX, output.width), bottom = std::min(c.greyY, output.height);
    EXPECT_TRUE(testsupport::uniformRegion(output, 0, 0, output.width, c.placedY, kMidGrey)) << "above";
    EXPECT_TRUE(testsupport::uniformRegion(output, 0, bottom, output.width, output.height - bottom, kMidGrey))
        << "below";
    EXPECT_TRUE(testsupport::uniformRegion(output, 0, 0, c.placedX, output.height, kMidGrey)) << "left";
    EXPECT_TRUE(testsupport::uniformRegion(output, right, 0, output.width - right, output.height, kMidGrey)) << "right";
  }
}

} // namespace
