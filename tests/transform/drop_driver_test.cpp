// SPDX-License-Identifier: MIT
// The drop driver judged by ffmpeg: inside the dropped area the output's
// planes are the drop image's, elsewhere the base's, also when the two
// were quantized differently.
#include <gtest/gtest.h>

#include "support/image_planes.h"
#include "support/test_files.h"
#include "transform/drivers.h"

namespace {

using testsupport::fixturePath;
using testsupport::ImagePlanes;

constexpr int kMidGrey = 128;

struct DropCase {
  const char* name;
  const char* base;     // fixture
  const char* dropFrom; // fixture the drop image is cut from (its top-left part)
  uint32_t dropWidth, dropHeight;
  int xMode; // transform::OffsetMode, as yMode
  uint32_t x;
  int yMode;
  uint32_t y;
  int areaX, areaY, areaWidth, areaHeight; // where the drop image's blocks land
  bool greyChroma;                         // a greyscale drop: neutral chroma in the area
};

TEST(DropDriver, DroppedAreaIsTheDropImageAndTheRestTheBase) {
  const DropCase cases[] = {
      // Different quantization (q31 base, q2 drop): the tables are merged.
      {"aligned, merged tables", "ff420_227x149_q31.jpg", "ff420_100x75_q2.jpg", 48, 32, 1, 32, 1, 48, 32, 48, 48, 32,
       false},
      // x 40 moves right to 48; only the two whole iMCUs left of the region's end are copied.
      {"unaligned moves right", "ff420_227x149_q31.jpg", "ff420_100x75_q2.jpg", 48, 32, 1, 40, 1, 16, 48, 16, 32, 32,
       false},
      // From the right and bottom edges, taking the base's partial last iMCU column and row.
      {"bottom-right with partial iMCUs", "ff420_100x75_q2.jpg", "ff420_227x149_q31.jpg", 36, 27, 2, 0, 2, 0, 64, 48,
       36, 27, false},
      {"4:2:2 bottom-left", "ff422_100x75_q8.jpg", "ff422_100x75_q8.jpg", 40, 20, 1, 0, 2, 0, 0, 64, 32, 11, false},
      {"greyscale into colour", "ff420_227x149_q31.jpg", "gray_100x75.jpg", 32, 32, 1, 16, 1, 16, 16, 16, 32, 32, true},
      // The drop image lacks the blocks of the last iMCU column and row there: they become grey.
      {"greyscale at the bottom-right edge", "ff420_227x149_q31.jpg", "gray_100x75.jpg", 35, 21, 2, 0, 2, 0, 192, 128,
       35, 21, true},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    std::string drop = dir.path("drop.jpg"), out = dir.path("out.jpg");
    ASSERT_EQ(transform::cropJpegFile(fixturePath(c.dropFrom).c_str(), drop.c_str(),
                                      {0, 0, int(c.dropWidth), int(c.dropHeight)}, ""),
              1);
    ASSERT_EQ(transform::dropJpegFile(fixturePath(c.base).c_str(), drop.c_str(), out.c_str(),
                                      transform::OffsetMode(c.xMode), c.x, transform::OffsetMode(c.yMode), c.y, ""),
              1);
    ImagePlanes base = testsupport::judgePlanes(fixturePath(c.base));
    ImagePlanes dropped = testsupport::judgePlanes(drop);
    ImagePlanes output = testsupport::judgePlanes(out);
    ASSERT_EQ(output.width, base.width);
    ASSERT_EQ(output.height, base.height);
    if (c.greyChroma) {
      // Luminance from the drop image, neutral chrominance.
      ImagePlanes lumaOut = output, lumaDrop = dropped;
      lumaOut.planes.resize(1);
      EXPECT_TRUE(testsupport::sameRegion(lumaOut, c.areaX, c.areaY, lumaDrop, 0, 0, c.areaWidth, c.areaHeight));
      ImagePlanes chromaOut = output;
      chromaOut.planes.erase(chromaOut.planes.begin());
      chromaOut.shiftX = chromaOut.shiftY = 0;
      int sx = output.shiftX, sy = output.shiftY;
      EXPECT_TRUE(testsupport::uniformRegion(chromaOut, c.areaX >> sx, c.areaY >> sy,
                                             (c.areaWidth + (1 << sx) - 1) >> sx, (c.areaHeight + (1 << sy) - 1) >> sy,
                                             kMidGrey));
    } else {
      EXPECT_TRUE(testsupport::sameRegion(output, c.areaX, c.areaY, dropped, 0, 0, c.areaWidth, c.areaHeight));
    }
    // Outside the area: the base, band by band around it.
    int right = c.areaX + c.areaWidth, bottom = c.areaY + c.areaHeight;
    EXPECT_TRUE(testsupport::sameRegion(output, 0, 0, base, 0, 0, base.width, c.areaY)) << "above";
    EXPECT_TRUE(testsupport::sameRegion(output, 0, bottom, base, 0, bottom, base.width, base.height - bottom))
        << "below";
    EXPECT_TRUE(testsupport::sameRegion(output, 0, c.areaY, base, 0, c.areaY, c.areaX, c.areaHeight)) << "left";
    EXPECT_TRUE(testsupport::sameRegion(output, right, c.areaY, base, right, c.areaY, base.width - right, c.areaHeight))
        << "right";
  }
}

TEST(DropDriver, NothingDroppedLeavesTheBaseUnchanged) {
  // A drop narrower than the padding to the next grid line, with other
  // sampling ratios (4:4:4 into 4:2:0): nothing is copied and nothing checked.
  testsupport::ScratchDir dir;
  std::string drop = dir.path("drop.jpg"), out = dir.path("out.jpg");
  ASSERT_EQ(transform::cropJpegFile(fixturePath("ff444_100x75_q10.jpg").c_str(), drop.c_str(), {0, 0, 10, 40}, ""), 1);
  ASSERT_EQ(transform::dropJpegFile(fixturePath("ff420_227x149_q31.jpg").c_str(), drop.c_str(), out.c_str(),
                                    transform::FromStart, 1, transform::FromStart, 0, ""),
            1);
  ImagePlanes base = testsupport::judgePlanes(fixturePath("ff420_227x149_q31.jpg"));
  ImagePlanes output = testsupport::judgePlanes(out);
  EXPECT_TRUE(testsupport::sameRegion(output, 0, 0, base, 0, 0, base.width, base.height));
}

TEST(DropDriver, InPlaceRewritesTheBase) {
  testsupport::ScratchDir dir;
  std::string base = dir.path("base.jpg"), drop = dir.path("drop.jpg");
  testsupport::copyFixture("ff420_227x149_q31.jpg", base);
  ASSERT_EQ(transform::cropJpegFile(fixturePath("ff420_100x75_q2.jpg").c_str(), drop.c_str(), {0, 0, 36, 27}, "",
                                    transform::WriteOptions{.coding = transform::CodingMethod::Huffman}),
            1);
  ASSERT_EQ(transform::dropJpegFile(base.c_str(), drop.c_str(), base.c_str(), transform::FromEnd, 0, transform::FromEnd,
                                    0, ""),
            1);
  ImagePlanes output = testsupport::judgePlanes(base);
  ImagePlanes dropped = testsupport::judgePlanes(drop);
  ImagePlanes original = testsupport::judgePlanes(fixturePath("ff420_227x149_q31.jpg"));
  // 36 x 27 from the bottom-right: x 191 and y 122 round up to 192 and 128; the area ends at the edges.
  EXPECT_TRUE(testsupport::sameRegion(output, 192, 128, dropped, 0, 0, 35, 21));
  EXPECT_TRUE(testsupport::sameRegion(output, 0, 0, original, 0, 0, 227, 128));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"base.jpg", "drop.jpg"})) << "no temporary file left";
}

} // namespace
