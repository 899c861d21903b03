// SPDX-License-Identifier: MIT
// Coefficients read from fixtures, written again by the test-side writer in other
// forms (other tables, progressive scripts, separate scans, restarts, block sizes
// below 8), must read back unchanged; where ffmpeg can decode the form, its
// pixels must equal its decode of the original file.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "support/codec_errors.h"
#include "support/jpeg_coefficients.h"
#include "support/jpeg_judges.h"
#include "support/jpeg_writer.h"
#include "support/test_files.h"

namespace {

using testsupport::CoefImage;
using testsupport::WriteOptions;

// Decodes a fixture file straight into coefficient arrays.
CoefImage readFixture(const std::string& name) { return testsupport::readCoefImage(testsupport::readFixture(name)); }

// Clears what scans of single components never code: the AC coefficients
// (or, with dcToo, whole blocks) outside the component's real block area.
void clearDummyBlocks(CoefImage& image, bool dcToo) {
  // Padded blocks are those with a row at or past heightInBlocks, or a column at or past
  // widthInBlocks, inside arrayHeight by arrayWidth.
  for (auto& c : image.components) {
    for (uint32_t row = 0; row < c.arrayHeight; row++) {
      for (uint32_t col = 0; col < c.arrayWidth; col++) {
        if (row < c.heightInBlocks && col < c.widthInBlocks) continue;
        auto& block = c.at(row, col);
        // With dcToo false, index 0, the DC coefficient, is kept and only the AC positions from 1
        // to the end are zeroed.
        std::fill(block.begin() + (dcToo ? 0 : 1), block.end(), 0);
      }
    }
  }
}

void expectSameCoefficients(const CoefImage& got, const CoefImage& want) {
  // A failed ASSERT returns only from this helper, so the test goes on to its other checks.
  ASSERT_EQ(got.components.size(), want.components.size());
  for (size_t ci = 0; ci < got.components.size(); ci++) {
    const auto& g = got.components[ci];
    const auto& w = want.components[ci];
    ASSERT_EQ(g.arrayWidth, w.arrayWidth);
    ASSERT_EQ(g.arrayHeight, w.arrayHeight);
    for (uint32_t row = 0; row < g.arrayHeight; row++) {
      for (uint32_t col = 0; col < g.arrayWidth; col++) {
        // The assertion stops at the first differing block, which it names by component, row and
        // column.
        ASSERT_EQ(g.at(row, col), w.at(row, col)) << "component " << ci << " block row " << row << " col " << col;
      }
    }
  }
}

// ffmpeg's decodes of the original fixture and of the rewritten stream agree.
void expectFfmpegAgrees(const std::string& fixture, const std::vector<uint8_t>& rewritten) {
  // Without ffmpeg on the machine, the comparison is skipped without a failure.
  if (!testsupport::haveFfmpeg()) return;
  // The static cache keeps one ffmpeg decode per original fixture for the whole test binary; an
  // empty entry is decoded again.
  static std::map<std::string, std::vector<uint8_t>> originals;
  auto& want = originals[fixture];
  if (want.empty()) want = testsupport::ffmpegRawPlanes(testsupport::fixturePath(fixture), "");
  std::vector<uint8_t> got = testsupport::ffmpegRawPlanesOf(rewritten, "");
  // An empty decode of the original means ffmpeg produced nothing, so comparing against it would
  // prove nothing.
  ASSERT_FALSE(want.empty());
  EXPECT_TRUE(got == want) << "ffmpeg decodes differ";
}

const char* const kFixtures[] = {"ff420_100x75_q2.jpg",  "ff420_227x149_q31.jpg", "ff422_33x7_q4.jpg",
                                 "ff444_17x17_q2.jpg",   "gray_17x17.jpg",        "h411_64x32.jpg",
                                 "stb420_17x17_q90.jpg", "ff420_1x1_q3.jpg"};

TEST(HuffmanRoundTrip, BaselineWithOtherTables) {
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    CoefImage original = readFixture(name);
    // Default options write the arrays again as a sequential stream with the writer's own tables.
    std::vector<uint8_t> rewritten = testsupport::writeCoefImage(original, {});
    CoefImage again = testsupport::readCoefImage(rewritten);
    // A correctly written rewrite must read back with no warnings at all.
    EXPECT_TRUE(again.warnings.empty());
    expectSameCoefficients(again, original);
    expectFfmpegAgrees(name, rewritten);
  }
}

TEST(HuffmanRoundTrip, ProgressiveScriptWithAndWithoutRestarts) {
  // A restart interval of 0 writes no restart markers; 1 and 3 put a marker after every one or
  // every three MCUs.
  for (int restart : {0, 1, 3}) {
    for (const char* name : kFixtures) {
      SCOPED_TRACE(std::string(name) + " restart " + std::to_string(restart));
      CoefImage original = readFixture(name);
      // AC scans in a progressive stream hold a single component each, so the expected arrays lose
      // the padded blocks' AC values, but DC is kept.
      clearDummyBlocks(original, false);
      WriteOptions options;
      options.sofMarker = 0xC2;
      options.restartInterval = restart;
      // The scan script is sized to the fixture's component count, which is one for the grey
      // fixture and three for the colour ones.
      options.scans = testsupport::progressiveScript(static_cast<int>(original.components.size()));
      std::vector<uint8_t> rewritten = testsupport::writeCoefImage(original, options);
      CoefImage again = testsupport::readCoefImage(rewritten);
      EXPECT_TRUE(again.warnings.empty());
      EXPECT_TRUE(again.progressive);
      expectSameCoefficients(again, original);
      // Only the restart-3 rewrite is handed to ffmpeg, so each fixture is decoded there once in
      // this test.
      if (restart == 3) expectFfmpegAgrees(name, rewritten);
    }
  }
}

TEST(HuffmanRoundTrip, SequentialScanPerComponent) {
  for (const char* name : {"ff420_100x75_q2.jpg", "h411_64x32.jpg", "ff422_33x7_q4.jpg"}) {
    SCOPED_TRACE(name);
    CoefImage original = readFixture(name);
    // Every scan here codes a single component, so padded blocks are never coded at all and whole
    // blocks are cleared.
    clearDummyBlocks(original, true);
    WriteOptions options;
    options.sofMarker = 0xC1;
    options.restartInterval = 2;
    // Each component gets its own scan covering coefficients 0 through 63, with a restart every
    // two MCUs.
    for (int c = 0; c < static_cast<int>(original.components.size()); c++) options.scans.push_back({{c}, 0, 63, 0, 0});
    std::vector<uint8_t> rewritten = testsupport::writeCoefImage(original, options);
    CoefImage again = testsupport::readCoefImage(rewritten);
    EXPECT_TRUE(again.warnings.empty());
    expectSameCoefficients(again, original);
    expectFfmpegAgrees(name, rewritten);
  }
}

TEST(HuffmanRoundTrip, BlockSizesOneToSixteen) {
  // Sizes 1 to 16 are each tried in grey and in colour; the seed is the block size, so each size
  // gets different but repeatable data.
  for (int n = 1; n <= 16; n++) {
    for (bool color : {false, true}) {
      SCOPED_TRACE("block size " + std::to_string(n) + (color ? " colour" : " grey"));
      CoefImage image = testsupport::randomCoefImage(n, 37, 23, color, static_cast<unsigned>(n));
      WriteOptions options;
      options.sofMarker = 0xC1;
      options.restartInterval = 2;
      std::vector<uint8_t> bytes = testsupport::writeCoefImage(image, options);
      CoefImage again = testsupport::readCoefImage(bytes);
      // The block size must come back from the stream itself and not from a default.
      EXPECT_EQ(again.blockSize, n);
      EXPECT_TRUE(again.warnings.empty());
      // The first component's size in blocks must survive too, because it depends on the block
      // size.
      EXPECT_EQ(again.components[0].widthInBlocks, image.components[0].widthInBlocks);
      EXPECT_EQ(again.components[0].heightInBlocks, image.components[0].heightInBlocks);
      expectSameCoefficients(again, image);
    }
  }
}

} // namespace
