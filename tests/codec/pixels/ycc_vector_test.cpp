// SPDX-License-Identifier: MIT
// The vector builds of YCbCr-to-RGB conversion give the table conversion's
// pixels for every luminance and chroma value, full and half chroma width.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "codec/common/cpu_features.h"
#include "codec/pixels/range_limit.h"
#include "codec/pixels/ycc_tables.h"

namespace codec {
namespace {

// The four tables of a multiplier set, as the decoder builds them.
struct Tables {
  explicit Tables(const YccMultipliers& m) {
    for (int i = 0; i < kYccTableSize; ++i) {
      const int32_t d = i - kCenterSample;
      crToR[i] = (m.crToR * d + (1 << 15)) >> kYccScaleBits;
      cbToB[i] = (m.cbToB * d + (1 << 15)) >> kYccScaleBits;
      crToG[i] = -m.crToG * d;
      cbToG[i] = -m.cbToG * d + (1 << 15);
    }
    view = {crToR.data(), cbToB.data(), crToG.data(), cbToG.data(), &m};
  }
  std::array<int32_t, kYccTableSize> crToR, cbToB, crToG, cbToG; // the tables' storage
  YccTables view;                                                // the tables as the converters see them
};

class YccVector : public ::testing::TestWithParam<VectorBuild> {
 protected:
  void TearDown() override { limitVectorBuild(VectorBuild::Avx2); }
};

// Every (Y, Cb, Cr): rows of 269 pixels (whole vectors and a tail) sweep Y
// while Cb and Cr step through all their values.
TEST_P(YccVector, EqualsTheTablesForEveryValue) {
  limitVectorBuild(GetParam());
  if (vectorBuild() != GetParam()) GTEST_SKIP() << "this processor lacks the build";
  std::array<Sample, kRangeLimitSize> rangeLimit{};
  const Sample* limit = fillRangeLimitTable(rangeLimit.data());
  constexpr uint32_t kWidth = 269;
  for (const YccMultipliers* m : {&kStandardYcc, &kBigGamutYcc}) {
    const Tables tables(*m);
    for (const bool half : {false, true}) {
      const YccVectorRow row = findYccVectorRow(half);
      ASSERT_NE(row, nullptr);
      std::vector<Sample> y(kWidth), cb(kWidth), cr(kWidth), ours(3 * kWidth), theirs(3 * kWidth);
      for (uint32_t x = 0; x < kWidth; ++x) y[x] = Sample(x * 7);
      for (int b = 0; b < 256; ++b) {
        for (int r = 0; r < 256; ++r) {
          for (uint32_t x = 0; x < kWidth; ++x) { // chroma varies along the row too
            cb[x] = Sample(b + int(x) * (half ? 0 : 3));
            cr[x] = Sample(r + int(x) * (half ? 0 : 5));
          }
          const uint32_t done = row(*m, y.data(), cb.data(), cr.data(), ours.data(), kWidth);
          ASSERT_GT(done, kWidth - 32); // whole vectors of 16 or 32 pixels
          for (uint32_t x = 0; x < done; ++x) {
            const uint32_t c = half ? x / 2 : x;
            yccToRgb(tables.view, limit, y[x], cb[c], cr[c], &theirs[3 * x]);
          }
          ASSERT_TRUE(std::equal(theirs.begin(), theirs.begin() + 3 * done, ours.begin()))
              << "cb " << b << " cr " << r << (half ? " half chroma" : "");
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, YccVector, ::testing::Values(VectorBuild::Sse2, VectorBuild::Avx2));

} // namespace
} // namespace codec
