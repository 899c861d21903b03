// SPDX-License-Identifier: MIT
// Accuracy of the inverse-DCT family: IEEE 1180-1990 for the 8x8 accurate
// member, every member against the double-precision formula, exact values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "codec/pixels/idct_members.h"
#include "codec/pixels/pixel_pipeline.h"
#include "codec/pixels/range_limit.h"

namespace codec {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Basis value of the N-point kernel: 1 for k = 0, sqrt(2) cos((2x+1) k pi / 2N) otherwise.
double basis(int n, int k, int x) {
  // basis(8, 1, 0) = √2·cos(π/16) ≈ 1.387, and every k = 0 term is 1.
  return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos((2 * x + 1) * k * kPi / (2.0 * n));
}

// round(g / 8) of the family's defining formula, before clamping.
std::vector<double> referenceTransform(int width, int height, const std::array<double, 64>& f) {
  // Only the first min(width, 8) columns and min(height, 8) rows of coefficients contribute, so a
  // 16-point member uses an N = 16 basis over just 8 frequencies. The values come back unrounded,
  // and callers round them. A DC-only block with f[0] = 128 gives 16 everywhere.
  std::vector<double> out(width * height);
  const int cols = std::min(width, 8);
  const int rows = std::min(height, 8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double sum = 0;
      for (int v = 0; v < rows; ++v)
        for (int u = 0; u < cols; ++u) sum += f[v * 8 + u] * basis(height, v, y) * basis(width, u, x);
      out[y * width + x] = sum / 8.0;
    }
  return out;
}

struct Size {
  int width;
  int height;
};

// The family is 16 squares from 1x1 to 16x16, 8 sizes twice as wide as tall, and 8 twice as tall
// as wide, which makes 32 with no repeats.
std::vector<Size> allMemberSizes() {
  std::vector<Size> sizes;
  for (int n = 1; n <= 16; ++n) sizes.push_back({n, n});
  for (int n = 1; n <= 8; ++n) sizes.push_back({2 * n, n});
  for (int n = 1; n <= 8; ++n) sizes.push_back({n, 2 * n});
  return sizes;
}

// ---- IEEE 1180-1990 ----

struct Ieee1180Case {
  // value = rng() % (low + high + 1) − low, so {256, 255} draws from the 512 integers −256 to 255.
  int low; // pixels drawn from [-low, high]
  int high;
  bool negate; // the sign-flipped run of the same data
};

class Ieee1180Test : public ::testing::TestWithParam<Ieee1180Case> {};

TEST_P(Ieee1180Test, AccurateMemberMeetsTheLimits) {
  const Ieee1180Case param = GetParam();
  constexpr int kBlocks = 10000;
  std::mt19937 rng(1180u + param.low * 7u + param.negate);
  double cosTable[8][8];
  // The √½ on the k = 0 row makes sum / 4 the orthonormal 8x8 scale in both the forward and the
  // reference inverse.
  for (int k = 0; k < 8; ++k)
    for (int x = 0; x < 8; ++x) cosTable[k][x] = (k == 0 ? std::sqrt(0.5) : 1.0) * std::cos((2 * x + 1) * k * kPi / 16);

  // Multipliers of 1 feed the coefficients in unchanged. The unclamped outputs are clamped to
  // [−256, 255] before comparison, the same range as the reference.
  const UnclampedTransform transform = findUnclampedTransform(8, 8);
  ASSERT_NE(transform, nullptr);
  std::array<int32_t, 64> ones;
  ones.fill(1);
  std::array<double, 64> sumError{}, sumSquared{};
  std::array<int, 64> peak{};

  for (int b = 0; b < kBlocks; ++b) {
    double pixels[64];
    for (double& p : pixels) {
      const int value = int(rng() % uint32_t(param.low + param.high + 1)) - param.low;
      p = param.negate ? -value : value;
    }
    // Forward DCT in double, rounded and clamped to 12 bits.
    Coef coefs[64];
    for (int v = 0; v < 8; ++v)
      for (int u = 0; u < 8; ++u) {
        double sum = 0;
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) sum += pixels[y * 8 + x] * cosTable[u][x] * cosTable[v][y];
        // Coefficients are clamped to the signed 12-bit range.
        coefs[v * 8 + u] = Coef(std::clamp(std::lround(sum / 4), -2048L, 2047L));
      }
    // Reference inverse DCT in double, rounded and clamped to [-256, 255].
    int32_t ours[64];
    transform(coefs, ones.data(), ours);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        double sum = 0;
        for (int v = 0; v < 8; ++v)
          for (int u = 0; u < 8; ++u) sum += coefs[v * 8 + u] * cosTable[u][x] * cosTable[v][y];
        const long reference = std::clamp(std::lround(sum / 4), -256L, 255L);
        const int i = y * 8 + x;
        const int error = std::clamp(ours[i], -256, 255) - int(reference);
        sumError[i] += error;
        sumSquared[i] += error * error;
        // The largest absolute error seen at each position over all blocks.
        peak[i] = std::max(peak[i], std::abs(error));
      }
  }
  double totalError = 0, totalSquared = 0;
  for (int i = 0; i < 64; ++i) {
    // Per position: peak error at most 1, mean squared error at most 0.06, and absolute mean error
    // at most 0.015. Over the whole block the bounds tighten to 0.02 and 0.0015.
    EXPECT_LE(peak[i], 1) << "position " << i;
    EXPECT_LE(sumSquared[i] / kBlocks, 0.06) << "position " << i;
    EXPECT_LE(std::abs(sumError[i]) / kBlocks, 0.015) << "position " << i;
    totalError += sumError[i];
    totalSquared += sumSquared[i];
  }
  EXPECT_LE(totalSquared / (64.0 * kBlocks), 0.02);
  EXPECT_LE(std::abs(totalError) / (64.0 * kBlocks), 0.0015);

  // An all-zero block must give all zeros.
  Coef zero[64] = {};
  int32_t out[64];
  transform(zero, ones.data(), out);
  for (int32_t v : out) EXPECT_EQ(v, 0);
}

// Three input ranges, each run once as drawn and once with every pixel's sign flipped.
INSTANTIATE_TEST_SUITE_P(Ranges, Ieee1180Test,
                         ::testing::Values(Ieee1180Case{256, 255, false}, Ieee1180Case{256, 255, true},
                                           Ieee1180Case{5, 5, false}, Ieee1180Case{5, 5, true},
                                           Ieee1180Case{300, 300, false}, Ieee1180Case{300, 300, true}));

// ---- every member against the formula ----

TEST(InverseDctFamily, EveryMemberWithinOneOfTheFormula) {
  std::mt19937 rng(42);
  for (const Size size : allMemberSizes()) {
    const UnclampedTransform transform = findUnclampedTransform(size.width, size.height);
    ASSERT_NE(transform, nullptr) << size.width << "x" << size.height;
    int worst = 0;
    // Coefficients are drawn from −128 to 127 and multipliers from 1 to 8. f holds their products,
    // which are the dequantized values the formula sees.
    for (int b = 0; b < 400; ++b) {
      Coef coefs[64];
      int32_t mult[64];
      std::array<double, 64> f{};
      for (int i = 0; i < 64; ++i) {
        // Wider spread for DC and low frequencies, as in real data; every position is
        // filled so that a member reading coefficients it must ignore is caught.
        coefs[i] = Coef(int(rng() % 256) - 128);
        mult[i] = int32_t(1 + rng() % 8);
        f[i] = double(coefs[i]) * mult[i];
      }
      std::vector<int32_t> ours(size.width * size.height);
      transform(coefs, mult, ours.data());
      const std::vector<double> reference = referenceTransform(size.width, size.height, f);
      for (size_t i = 0; i < ours.size(); ++i)
        worst = std::max(worst, int(std::abs(ours[i] - std::lround(reference[i]))));
    }
    // Outputs are compared after rounding the reference, so an error of 1 is within tolerance.
    EXPECT_LE(worst, 1) << size.width << "x" << size.height;
  }
}

TEST(InverseDctFamily, SizesWithoutMemberAreAbsent) {
  // 16x4 is four to one, 17x17 exceeds 16, and 3x2 and 8x3 fit neither ratio, so none of them has
  // a member.
  for (const Size size : {Size{16, 4}, Size{3, 2}, Size{4, 16}, Size{17, 17}, Size{0, 0}, Size{8, 3}})
    EXPECT_EQ(findInverseTransform(size.width, size.height), nullptr) << size.width << "x" << size.height;
  EXPECT_EQ(allMemberSizes().size(), 32u);
}

// ---- exact values through the range-limit table ----

class MemberRunner {
 public:
  // The component's dctTable points at multipliers_, so setMultipliers changes what every later
  // run uses.
  MemberRunner() {
    session_.sampleRangeLimit = fillRangeLimitTable(rangeLimit_.data());
    component_.dctTable = multipliers_.data();
  }
  void setMultipliers(int32_t value) { multipliers_.fill(value); }
  // Runs the member of the size on the block; returns the width x height samples.
  std::vector<int> run(int width, int height, const Coef* block) {
    // The member gets column offset 3 in rows that are width + 3 wide. Each output row is copied
    // from column 3 on, which gives exactly width samples per row.
    const InverseTransform member = findInverseTransform(width, height);
    EXPECT_NE(member, nullptr);
    std::vector<std::vector<Sample>> rows(height, std::vector<Sample>(width + 3, 0));
    std::vector<SampleRow> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    member(&session_, &component_, block, pointers.data(), 3);
    std::vector<int> out;
    for (auto& row : rows) out.insert(out.end(), row.begin() + 3, row.end());
    return out;
  }

 private:
  std::array<Sample, kRangeLimitSize> rangeLimit_{};
  std::array<int32_t, 64> multipliers_{};
  DecompressSession session_{};
  ComponentInfo component_{};
};

// 16 × 8 = 128, 128 / 8 = 16, and the range-limit table adds 128, so every sample is 144.
TEST(InverseDctFamily, DcOnlyBlockIsFlatAtEverySize) {
  MemberRunner runner;
  runner.setMultipliers(8);
  Coef block[64] = {16};
  for (const Size size : allMemberSizes())
    for (int sample : runner.run(size.width, size.height, block))
      ASSERT_EQ(sample, 144) << size.width << "x" << size.height;
}

// With multiplier 1, −1024 / 8 = −128 lands on 0 and 1016 / 8 = 127 lands on 255. ±2000 lie
// outside that span and must clamp to 0 and 255.
TEST(InverseDctFamily, ExtremeDcClampsAtEverySize) {
  MemberRunner runner;
  runner.setMultipliers(1);
  struct Case {
    Coef dc;
    int expected;
  };
  for (const Case c : {Case{-1024, 0}, Case{1016, 255}, Case{-2000, 0}, Case{2000, 255}}) {
    Coef block[64] = {c.dc};
    for (const Size size : allMemberSizes())
      for (int sample : runner.run(size.width, size.height, block))
        ASSERT_EQ(sample, c.expected) << c.dc << " at " << size.width << "x" << size.height;
  }
}

// DC 100 gives 140.5, and the horizontal term 50 adds 50·1.387 / 8 ≈ 8.67 at the edges. That gives
// 149 at x = 0 and 132 at x = 7, the same on every row because there is no vertical frequency.
TEST(InverseDctFamily, AccurateMemberKnownBlocks) {
  MemberRunner runner;
  runner.setMultipliers(1);
  Coef ramp[64] = {};
  ramp[0] = 100;
  ramp[1] = 50;
  const std::vector<int> rampOut = runner.run(8, 8, ramp);
  for (int y = 0; y < 8; ++y)
    EXPECT_EQ(std::vector<int>(rampOut.begin() + y * 8, rampOut.begin() + y * 8 + 8),
              (std::vector<int>{149, 148, 145, 142, 139, 136, 133, 132}))
        << "row " << y;

  // Position 8 is the first vertical frequency and 9 is the first vertical by first horizontal, so
  // the top and bottom rows differ.
  Coef mixed[64] = {};
  mixed[0] = -50;
  mixed[8] = -30;
  mixed[9] = 20;
  const std::vector<int> mixedOut = runner.run(8, 8, mixed);
  EXPECT_EQ(std::vector<int>(mixedOut.begin(), mixedOut.begin() + 8),
            (std::vector<int>{121, 121, 119, 118, 116, 114, 112, 112}));
  EXPECT_EQ(std::vector<int>(mixedOut.begin() + 56, mixedOut.end()),
            (std::vector<int>{122, 123, 124, 126, 128, 130, 131, 132}));
}

// Products of 65535 and ±32767 overflow 16 bits. The test only requires each member to return
// width × height samples without faulting, and the sample values are not checked.
TEST(InverseDctFamily, CorruptCoefficientsStayInsideTheTable) {
  MemberRunner runner;
  runner.setMultipliers(65535);
  Coef block[64];
  for (int i = 0; i < 64; ++i) block[i] = Coef(i % 2 ? 32767 : -32768);
  for (const Size size : allMemberSizes()) {
    const std::vector<int> out = runner.run(size.width, size.height, block);
    EXPECT_EQ(out.size(), size_t(size.width * size.height));
  }
}

} // namespace
} // namespace codec
