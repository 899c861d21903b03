// SPDX-License-Identifier: MIT
// Redaction judged by ffmpeg: inside every region (extended to the block
// grid) each plane is one level, or one level per pixelation cell; outside
// them every sample is the source's; and no block of the source's redacted
// content is left anywhere in the output's coefficients. With a crop and a
// turn in the same pass the output is the redacted picture cropped and
// turned; bad regions are refused with the destination left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/image_planes.h"
#include "support/jpeg_coefficients.h"
#include "support/test_files.h"
#include "transform/drivers.h"

namespace {

using testsupport::ImagePlanes;
using testsupport::JpegCoefficients;
using transform::FrameRect;
using transform::RedactFill;
using transform::RedactStyle;

// The block grid (iMCU) of an image in pixels, across or down.
int gridOf(const JpegCoefficients& image, bool across) {
  int largest = 1;
  if (image.components.size() > 1)
    for (const testsupport::ComponentCoefficients& c : image.components)
      largest = std::max(largest, across ? c.hSampling : c.vSampling);
  return image.blockSize * largest;
}

bool inside(const FrameRect& r, int x, int y) {
  return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// Every plane of `area` holds one level (`levels[p]`, or any one when negative).
::testing::AssertionResult flatArea(const ImagePlanes& planes, const FrameRect& area, std::vector<int> levels) {
  for (size_t p = 0; p < planes.planes.size(); p++) {
    const FrameRect r = testsupport::planeRegion(planes, p, area);
    const testsupport::Plane& plane = planes.planes[p];
    int level = levels[p] >= 0 ? levels[p] : plane.at(r.x, r.y);
    for (int y = r.y; y < std::min(r.y + r.height, plane.height); y++)
      for (int x = r.x; x < std::min(r.x + r.width, plane.width); x++)
        if (plane.at(x, y) != level)
          return ::testing::AssertionFailure()
                 << "plane " << p << " at (" << x << "," << y << ") is " << int(plane.at(x, y)) << ", not " << level
                 << " as in " << transform::regionText(area);
  }
  return ::testing::AssertionSuccess();
}

// The mean level of plane 0 over `area`.
double lumaMean(const ImagePlanes& planes, const FrameRect& area) {
  double sum = 0;
  for (int y = area.y; y < area.y + area.height; y++)
    for (int x = area.x; x < area.x + area.width; x++) sum += planes.planes[0].at(x, y);
  return sum / (double(area.width) * area.height);
}

using BlockKey = std::vector<int16_t>;

// Every block of an image, counted, with the ones under the regions apart.
struct BlockCensus {
  std::map<BlockKey, size_t> outside; // blocks of no region, by how often they occur
  std::vector<BlockKey> under;        // blocks under a region that hold detail (an AC value)
};

BlockCensus takeCensus(const JpegCoefficients& image, const std::vector<FrameRect>& regions) {
  const int unitX = gridOf(image, true), unitY = gridOf(image, false);
  BlockCensus census;
  for (const testsupport::ComponentCoefficients& c : image.components) {
    const bool single = image.components.size() == 1;
    const int blockW = unitX / (single ? 1 : c.hSampling), blockH = unitY / (single ? 1 : c.vSampling);
    for (uint32_t row = 0; row < c.heightInBlocks; row++)
      for (uint32_t col = 0; col < c.widthInBlocks; col++) {
        const int x = int(col) * blockW, y = int(row) * blockH; // the block's first pixel
        const auto first = c.blocks.begin() + std::ptrdiff_t((size_t(row) * c.widthInBlocks + col) * 64);
        const BlockKey key(first, first + 64);
        if (!std::any_of(regions.begin(), regions.end(), [&](const FrameRect& r) { return inside(r, x, y); }))
          census.outside[key]++;
        else if (std::any_of(key.begin() + 1, key.end(), [](int16_t value) { return value != 0; }))
          census.under.push_back(key);
      }
  }
  return census;
}

// How the source's redacted blocks fare in the output.
struct LeakSearch {
  size_t searched = 0; // detailed source blocks under the regions
  size_t found = 0;    // of those, in the output more often than the source has them outside the regions
};

// Searches every block of the output for the source's redacted ones; a block
// that the source also has outside the regions counts only in copies beyond those.
LeakSearch searchLeaks(const JpegCoefficients& source, const JpegCoefficients& output,
                       const std::vector<FrameRect>& regions) {
  const BlockCensus before = takeCensus(source, regions);
  const BlockCensus after = takeCensus(output, {});
  LeakSearch search;
  for (const BlockKey& key : before.under) {
    search.searched++;
    const auto kept = before.outside.find(key), written = after.outside.find(key);
    const size_t keptCount = kept == before.outside.end() ? 0 : kept->second;
    if (written != after.outside.end() && written->second > keptCount) search.found++;
  }
  return search;
}

// A case: a source (a fixture, written progressive first when asked) and a style.
struct Case {
  const char* fixture;
  bool progressive; // the source transcoded to a progressive file first
  const char* style;
  RedactStyle redactStyle;
  RedactFill fill;
  int cell;            // pixelate: the cell side
  bool progressiveOut; // the output written progressive
};

const Case kCases[] = {
    {"ff444_100x75_q10.jpg", false, "flat grey", RedactStyle::Flat, RedactFill::Grey, 16, false},
    {"ff420_227x149_q31.jpg", false, "flat black", RedactStyle::Flat, RedactFill::Black, 16, false},
    {"ff420_227x149_q31.jpg", false, "pixelate 20", RedactStyle::Pixelate, RedactFill::Grey, 20, false},
    {"ff422_100x75_q8.jpg", false, "flat mean", RedactStyle::Flat, RedactFill::Mean, 16, true},
    {"gray_100x75.jpg", false, "pixelate 16", RedactStyle::Pixelate, RedactFill::Grey, 16, false},
    {"gray_100x75.jpg", false, "flat black", RedactStyle::Flat, RedactFill::Black, 16, false},
    {"ff420_100x75_q2.jpg", true, "flat mean", RedactStyle::Flat, RedactFill::Mean, 16, true},
    {"ff420_100x75_q2.jpg", true, "pixelate 16", RedactStyle::Pixelate, RedactFill::Grey, 16, true},
    {"h411_64x32.jpg", false, "pixelate 16", RedactStyle::Pixelate, RedactFill::Grey, 16, false},
};

std::string sourceFile(const Case& s, const testsupport::ScratchDir& dir) {
  if (!s.progressive) return testsupport::fixturePath(s.fixture);
  testsupport::TranscodeSettings settings;
  settings.progressive = true;
  const std::string path = dir.path(std::string("progressive_") + s.fixture);
  testsupport::writeFileBytes(path, testsupport::transcodeInMemory(testsupport::readFixture(s.fixture), settings));
  return path;
}

transform::WriteOptions quietOptions(transform::DriverLog* log) {
  transform::WriteOptions options;
  options.log = log;
  options.quiet = true;
  return options;
}

TEST(Redaction, RegionsAreFlatOutsideUnchangedAndNoBlockSurvives) {
  testsupport::ScratchDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.fixture) + (c.progressive ? " progressive" : "") + ": " + c.style);
    const std::string in = sourceFile(c, dir);
    const ImagePlanes source = testsupport::judgePlanes(in);
    const JpegCoefficients sourceCoefficients = testsupport::readCoefficientsOf(testsupport::readFileBytes(in));
    const int w = int(sourceCoefficients.width), h = int(sourceCoefficients.height);
    const int unitX = gridOf(sourceCoefficients, true), unitY = gridOf(sourceCoefficients, false);
    // One region inside, off the grid; one reaching past the bottom-right corner.
    const std::vector<FrameRect> asked = {{10, 5, 20, 13}, {w - 20, h - 9, 40, 30}};
    std::vector<FrameRect> aligned;
    for (const FrameRect& r : asked) aligned.push_back(transform::alignRedactRegion(r, unitX, unitY, w, h));

    const std::string out = dir.path("out.jpg");
    transform::DriverLog log;
    transform::WriteOptions options = quietOptions(&log);
    options.progressive = c.progressiveOut;
    transform::TransformSpec spec;
    spec.redaction = {asked, c.redactStyle, c.fill, c.cell};
    ASSERT_EQ(transform::transformJpegFile(in.c_str(), out.c_str(), spec, "", options), 1);
    EXPECT_FALSE(log.notes.empty()); // the regions grew to the grid
    const ImagePlanes output = testsupport::judgePlanes(out);
    ASSERT_EQ(output.width, w);
    ASSERT_EQ(output.height, h);
    EXPECT_TRUE(testsupport::sameOutside(output, source, aligned));
    const size_t planes = output.planes.size();
    for (const FrameRect& region : aligned) {
      if (c.redactStyle == RedactStyle::Pixelate) {
        const int cellX = (c.cell + unitX - 1) / unitX * unitX, cellY = (c.cell + unitY - 1) / unitY * unitY;
        for (int y = region.y; y < region.y + region.height; y += cellY)
          for (int x = region.x; x < region.x + region.width; x += cellX)
            EXPECT_TRUE(flatArea(
                output,
                {x, y, std::min(cellX, region.x + region.width - x), std::min(cellY, region.y + region.height - y)},
                std::vector<int>(planes, -1)));
      } else if (c.fill == RedactFill::Grey) {
        EXPECT_TRUE(flatArea(output, region, std::vector<int>(planes, 128)));
      } else if (c.fill == RedactFill::Black) {
        std::vector<int> levels(planes, 128);
        levels[0] = 0;
        EXPECT_TRUE(flatArea(output, region, levels));
      } else {
        EXPECT_TRUE(flatArea(output, region, std::vector<int>(planes, -1)));
        EXPECT_NEAR(lumaMean(output, region), lumaMean(source, region), 4.0); // a DC step of rounding
      }
    }
    const JpegCoefficients written = testsupport::readCoefficientsOf(testsupport::readFileBytes(out));
    EXPECT_EQ(written.progressive, c.progressiveOut);
    const LeakSearch leaks = searchLeaks(sourceCoefficients, written, aligned);
    EXPECT_GT(leaks.searched, 0u);
    EXPECT_EQ(leaks.found, 0u) << "of " << leaks.searched << " redacted blocks with detail";
  }
}

// Redaction with a crop, and with a turn, in one pass: the output is the
// redacted picture cropped or turned, as ffmpeg sees both.
TEST(Redaction, CombinesWithCropAndTurnInOnePass) {
  testsupport::ScratchDir dir;
  const std::string in = testsupport::fixturePath("ff420_227x149_q31.jpg");
  const std::string redacted = dir.path("redacted.jpg"), out = dir.path("out.jpg");
  transform::TransformSpec spec;
  spec.redaction.regions = {{40, 30, 50, 40}, {150, 90, 30, 30}};
  spec.redaction.fill = RedactFill::Mean;
  transform::DriverLog log;
  ASSERT_EQ(transform::transformJpegFile(in.c_str(), redacted.c_str(), spec, "", quietOptions(&log)), 1);
  const ImagePlanes whole = testsupport::judgePlanes(redacted);

  transform::TransformSpec cropped = spec;
  cropped.crop = true;
  cropped.region = {32, 16, 160, 112};
  ASSERT_EQ(transform::transformJpegFile(in.c_str(), out.c_str(), cropped, "", quietOptions(&log)), 1);
  const ImagePlanes crop = testsupport::judgePlanes(out);
  ASSERT_EQ(crop.width, 160);
  EXPECT_TRUE(testsupport::sameRegion(crop, 0, 0, whole, 32, 16, 160, 112));

  transform::TransformSpec turned = spec;
  turned.kind = transform::TransformRot90;
  ASSERT_EQ(transform::transformJpegFile(in.c_str(), out.c_str(), turned, "", quietOptions(&log)), 1);
  const ImagePlanes turn = testsupport::judgePlanes(out);
  const int keptWidth = 227, keptHeight = 149 / 16 * 16; // rotate 90 trims the partial bottom blocks
  const int difference = testsupport::largestTurnedDifference(turn, whole, {true, true, false}, keptWidth, keptHeight);
  EXPECT_GE(difference, 0);
  EXPECT_LE(difference, 1); // the inverse DCT's rounding of a transposed block
}

// Regions that hold no pixel of the image, and cells below the smallest, are
// refused: nothing is written.
TEST(Redaction, RefusesRegionsOutsideTheImageAndSmallCells) {
  struct Case {
    const char* name;
    FrameRect region;
    RedactStyle style;
    int cell;
    const char* message; // the start of the failure's text
  };
  const Case cases[] = {
      {"past the right edge", {100, 0, 10, 10}, RedactStyle::Flat, 16, "Cannot redact: the region 10x10+100+0 holds"},
      {"empty", {5, 5, 0, 10}, RedactStyle::Flat, 16, "Cannot redact: the region 0x10+5+5 holds"},
      {"above the image", {0, -20, 10, 10}, RedactStyle::Flat, 16, "Cannot redact: the region"},
      {"cell of 8", {0, 0, 32, 32}, RedactStyle::Pixelate, 8, "Cannot redact: a pixelation cell of 8 pixels"},
  };
  testsupport::ScratchDir dir;
  const std::string in = testsupport::fixturePath("ff444_100x75_q10.jpg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.path("out.jpg");
    transform::TransformSpec spec;
    spec.redaction = {{c.region}, c.style, RedactFill::Grey, c.cell};
    transform::DriverLog log;
    EXPECT_EQ(transform::transformJpegFile(in.c_str(), out.c_str(), spec, "", quietOptions(&log)), 0);
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(log.messages[0].text.rfind(c.message, 0), 0u) << log.messages[0].text;
    EXPECT_TRUE(dir.entries().empty());
  }
}

} // namespace
