// SPDX-License-Identifier: MIT
// readCoefficients on the fixtures made by other encoders (ffmpeg, stb_image_write,
// the hand-made script): array geometry, no warnings, and DC values that give
// the block means of ffmpeg's own decode.
#include <gtest/gtest.h>

#include <cmath>

#include "support/codec_errors.h"
#include "support/jpeg_coefficients.h"
#include "support/jpeg_judges.h"
#include "support/test_files.h"

namespace {

using testsupport::CoefImage;
using testsupport::fixtureNames;

// Rounds up, so ceilDiv(17, 8) is 3 and ceilDiv(34, 16) is 3.
uint32_t ceilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

// Block counts are the image size scaled by a component's factor over the largest factor, rounded
// up to whole 8x8 blocks. The array sizes must be multiples of the component's own factors, that
// is, whole MCUs.
TEST(ReadCoefficientsFixtures, ArraysCoverComponentsRoundedToMcus) {
  for (const std::string& name : fixtureNames()) {
    SCOPED_TRACE(name);
    CoefImage image = testsupport::readCoefImage(testsupport::readFixture(name));
    EXPECT_TRUE(image.warnings.empty());
    int maxH = 1, maxV = 1;
    for (const auto& c : image.components) {
      maxH = std::max(maxH, c.hSampling);
      maxV = std::max(maxV, c.vSampling);
    }
    for (const auto& c : image.components) {
      // 17 wide with factor 2 of 2 gives ceil(34/16) = 3 blocks; a factor-1 chroma gives
      // ceil(17/16) = 2.
      EXPECT_EQ(c.widthInBlocks, ceilDiv(image.width * c.hSampling, maxH * 8));
      EXPECT_EQ(c.heightInBlocks, ceilDiv(image.height * c.vSampling, maxV * 8));
      EXPECT_EQ(c.arrayWidth % c.hSampling, 0u);
      EXPECT_EQ(c.arrayHeight % c.vSampling, 0u);
    }
  }
}

// The mean of an 8x8 block's samples is 128 + DC * Q0 / 8 (the AC basis
// functions average to zero), up to the IDCT's rounding and clamping.
TEST(ReadCoefficientsFixtures, DcGivesBlockMeansOfFfmpegDecode) {
  // The test is skipped, not failed, when ffmpeg is absent.
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "ffmpeg not available";
  for (const std::string& name : fixtureNames()) {
    SCOPED_TRACE(name);
    std::string path = testsupport::fixturePath(name);
    CoefImage image = testsupport::readCoefImage(testsupport::readFileBytes(path));
    auto sizes = testsupport::nativePlaneSizes(image);
    // ffmpeg decodes into one plane per component, each sized as nativePlaneSizes reports and held
    // in component order.
    auto planes = testsupport::ffmpegPlanes(path, sizes);
    ASSERT_EQ(planes.size(), image.components.size());
    int checked = 0;
    for (size_t ci = 0; ci < planes.size(); ci++) {
      const auto& comp = image.components[ci];
      auto [pw, ph] = sizes[ci];
      // Only whole 8x8 blocks inside the plane are checked; ph / 8 drops a partial bottom row, and
      // pw / 8 drops a partial right column.
      for (uint32_t by = 0; by + 1 <= ph / 8; by++) {
        for (uint32_t bx = 0; bx + 1 <= pw / 8; bx++) {
          double sum = 0;
          bool clamped = false;
          for (uint32_t y = 0; y < 8; y++) {
            for (uint32_t x = 0; x < 8; x++) {
              uint8_t v = planes[ci][(by * 8 + y) * pw + bx * 8 + x];
              // A block touching 0 or 255 may have been clamped, so its mean no longer follows DC
              // and the block is skipped.
              clamped |= v == 0 || v == 255;
              sum += v;
            }
          }
          if (clamped) continue;
          // at(by, bx)[0] is the block's DC; for example, DC 5 with Q0 16 expects a mean of 128 +
          // 80 / 8 = 138.
          double expected = 128.0 + comp.at(by, bx)[0] * comp.quant[0] / 8.0;
          EXPECT_NEAR(sum / 64.0, expected, 1.0) << "component " << ci << " block " << bx << "," << by;
          checked++;
        }
      }
    }
    // Smaller images may have no whole block in any plane, so they are not required to check any.
    if (image.width >= 8 && image.height >= 8) {
      EXPECT_GT(checked, 0);
    }
  }
}

// For 17x17 4:2:0, luma has ceil(17/8) = 3 blocks each way, padded to 4 for two-block MCUs, and
// chroma has ceil(17/16) = 2, already a whole MCU.
TEST(ReadCoefficientsFixtures, SeventeenSquare420Geometry) {
  CoefImage image = testsupport::readCoefImage(testsupport::readFixture("ff420_17x17_q5.jpg"));
  ASSERT_EQ(image.components.size(), 3u);
  EXPECT_EQ(image.components[0].widthInBlocks, 3u);
  EXPECT_EQ(image.components[0].heightInBlocks, 3u);
  EXPECT_EQ(image.components[0].arrayWidth, 4u);
  EXPECT_EQ(image.components[0].arrayHeight, 4u);
  EXPECT_EQ(image.components[1].widthInBlocks, 2u);
  EXPECT_EQ(image.components[1].arrayWidth, 2u);
  EXPECT_EQ(image.components[1].arrayHeight, 2u);
}

} // namespace

namespace {

// countProgress casts session->progress back to this type, so progress must point to a
// ProgressCount.
struct ProgressCount : codec::ProgressMonitor {
  int calls = 0; // progressMonitor calls
};

void countProgress(codec::SessionCommon* session) { static_cast<ProgressCount*>(session->progress)->calls++; }

// readCoefficients before readHeader is fatal with kBadState. After the header, the first call
// reads every scan and stops at kDStateStopping, and a second call returns the same arrays without
// reporting any progress.
TEST(ReadCoefficientsStates, RepeatedCallGivesTheSameArraysAndWrongStateIsRefused) {
  auto bytes = testsupport::readFixture("ff420_100x75_q2.jpg");
  testsupport::DecoderSession holder;
  codec::DecompressSession* s = &holder.session;
  // The session is destroyed and created again with holder.errors attached first, then given the
  // fixture's bytes.
  codec::decompressDestroy(s);
  s->errorManager = &holder.errors;
  codec::decompressCreate(s, codec::kLibVersion, sizeof *s);
  codec::memorySource(s, bytes.data(), bytes.size());
  EXPECT_EQ(testsupport::fatalCode([&] { codec::readCoefficients(s); }), codec::kBadState);

  ProgressCount progress;
  progress.progressMonitor = countProgress;
  s->progress = &progress;
  ASSERT_EQ(codec::readHeader(s, true), codec::kHeaderOk);
  codec::BlockArray* first = codec::readCoefficients(s);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(s->state, codec::kDStateStopping);
  // One iMCU row of 16 lines counted per completed row but the scan's last.
  EXPECT_EQ(progress.passLimit, static_cast<int32_t>(s->totalIMCURows));
  EXPECT_EQ(progress.passCounter, static_cast<int32_t>(s->totalIMCURows) - 1);
  EXPECT_GT(progress.calls, 0);
  int calls = progress.calls;
  EXPECT_EQ(codec::readCoefficients(s), first);
  EXPECT_EQ(progress.calls, calls); // nothing read again
  EXPECT_TRUE(codec::finishDecompress(s));
}

} // namespace
