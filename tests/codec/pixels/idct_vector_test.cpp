// SPDX-License-Identifier: MIT
// The vector builds of the inverse-DCT members give the accurate members'
// samples for every block: realistic, sparse, extreme and corrupt ones.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/common/cpu_features.h"
#include "codec/pixels/idct_members.h"
#include "codec/pixels/range_limit.h"

namespace codec {
namespace {

// Width and height of the block of samples a member writes; the first number is taken as the width
// and the second as the height.
struct Size {
  int width;
  int height;
};
// Every size here must have a vector member under each build, because expectAgreement asserts that
// findVectorInverseTransform returns non-null for it.
constexpr Size kVectorSizes[] = {{8, 8}, {16, 16}, {16, 8}, {8, 16}, {4, 4}, {8, 4}, {4, 8}};

// How the coefficients and multipliers of a drawn block are chosen.
struct BlockKind {
  const char* name;
  int coefficientRange; // |coefficient| up to this
  int multiplierRange;  // multipliers 1 .. this
  int nonZeroPercent;   // share of non-zero coefficients
};
// "16-bit steps" and "corrupt" draw multipliers above INT16_MAX, which clears narrowExact. "edge
// of 16 bits" keeps every multiplier at 1. "dc only" leaves every coefficient but the first at
// zero.
constexpr BlockKind kKinds[] = {
    {"photo", 60, 40, 30},
    {"dc only", 2047, 16, 0},
    {"dense", 1023, 99, 100},
    {"strong", 2047, 255, 50},
    {"16-bit steps", 200, 65535, 40},
    {"corrupt", 32767, 65535, 100},
    {"edge of 16 bits", 32767, 1, 100},
    {"few", 4000, 8, 5},
};

class VectorBuildCase {
 public:
  // The pointer that fillRangeLimitTable returns is stored in the session. Both members read the
  // same table through it.
  VectorBuildCase() { session_.sampleRangeLimit = fillRangeLimitTable(rangeLimit_.data()); }
  // Leaves the build limit at Avx2, the value that buildsOfThisProcessor also sets before it
  // probes.
  ~VectorBuildCase() { limitVectorBuild(VectorBuild::Avx2); }

  // Draws a block and a multiplier table of the kind.
  void draw(const BlockKind& kind, std::mt19937& rng) {
    multipliers_.narrowExact = true;
    for (int i = 0; i < kDctSize2; ++i) {
      // rng() % multiplierRange yields 0 .. range-1, so q runs from 1 to the range. For example,
      // "photo" with range 40 gives 1..40.
      const int32_t q = 1 + int32_t(rng() % uint32_t(kind.multiplierRange));
      multipliers_.wide[i] = q;
      // A multiplier that does not fit in 16 bits is stored as 0 in the narrow table. Drawing
      // 65535 for "corrupt" therefore gives narrow 0, and narrowExact becomes false for the whole
      // table.
      multipliers_.narrow[i] = int16_t(q <= INT16_MAX ? q : 0);
      multipliers_.narrowExact = multipliers_.narrowExact && q <= INT16_MAX;
      // Index 0 always takes a drawn value. With nonZeroPercent 0 it is the only candidate, and
      // the drawn value may itself be 0.
      const bool nonZero = i == 0 || int(rng() % 100) < kind.nonZeroPercent;
      const int range = kind.coefficientRange;
      // For range 60, rng() % 121 gives 0..120, and subtracting 60 gives -60..60.
      block_[i] = nonZero ? Coef(int(rng() % uint32_t(2 * range + 1)) - range) : 0;
    }
    component_.dctTable = &multipliers_;
  }

  std::vector<Sample> run(InverseTransform member, Size size) {
    // Both runs start from the same 0xA5 fill and are compared whole. A store outside the block by
    // one member therefore shows as a difference, unless that store writes 0xA5.
    std::vector<Sample> samples(size_t(size.height) * kRowLength, 0xA5);
    std::vector<SampleRow> rows;
    // One pointer per output row, kRowLength samples apart, all into one buffer.
    for (int y = 0; y < size.height; ++y) rows.push_back(&samples[size_t(y) * kRowLength]);
    member(&session_, &component_, block_.data(), rows.data(), kColumn);
    return samples;
  }

  std::array<Coef, kDctSize2>& block() { return block_; }

 private:
  static constexpr uint32_t kColumn = 5;   // odd column: unaligned stores
  // The block starts at column 5 and is at most 16 wide, so it ends by column 21, well inside 32.
  static constexpr size_t kRowLength = 32; // room around the written samples
  std::array<Sample, kRangeLimitSize> rangeLimit_{};
  std::array<Coef, kDctSize2> block_{};
  DctMultipliers multipliers_{};
  DecompressSession session_{};
  ComponentInfo component_{};
};

// Raises the limit to Avx2 first, so vectorBuild reports the best build the processor allows. Each
// build at or below that level is then listed. This relies on the ordering of VectorBuild values.
std::vector<VectorBuild> buildsOfThisProcessor() {
  std::vector<VectorBuild> builds;
  limitVectorBuild(VectorBuild::Avx2);
  if (vectorBuild() >= VectorBuild::Sse2) builds.push_back(VectorBuild::Sse2);
  if (vectorBuild() >= VectorBuild::Avx2) builds.push_back(VectorBuild::Avx2);
  return builds;
}

// For every vector build and size: `trials` blocks made by `draw` give the
// accurate member's samples.
template <class Draw>
void expectAgreement(VectorBuildCase& test, int trials, Draw&& draw, const std::string& label) {
  const std::vector<VectorBuild> builds = buildsOfThisProcessor();
  if (builds.empty()) GTEST_SKIP() << "no vector build on this processor";
  // A fixed seed makes a failing trial reproducible. The one generator runs on across builds and
  // sizes, so each of them sees different blocks.
  std::mt19937 rng(1180);
  for (const VectorBuild build : builds) {
    // The limit is set before the lookups, so findVectorInverseTransform returns this build's
    // member.
    limitVectorBuild(build);
    for (const Size size : kVectorSizes) {
      const InverseTransform vector = findVectorInverseTransform(size.width, size.height);
      const InverseTransform accurate = findInverseTransform(size.width, size.height);
      ASSERT_NE(vector, nullptr);
      for (int trial = 0; trial < trials; ++trial) {
        draw(rng);
        // Both members get the block and multipliers drawn just above.
        ASSERT_EQ(test.run(vector, size), test.run(accurate, size))
            << size.width << "x" << size.height << " " << label << " build " << int(build) << " trial " << trial;
      }
    }
  }
}

// Each kind runs 2000 trials for every size and every build found.
TEST(InverseDctVector, EveryBuildMatchesTheAccurateMember) {
  VectorBuildCase test;
  for (const BlockKind& kind : kKinds)
    expectAgreement(
        test, 2000, [&](std::mt19937& rng) { test.draw(kind, rng); }, kind.name);
}

TEST(InverseDctVector, ExtremeCoefficientsMatch) {
  VectorBuildCase test;
  // The 16-bit limits, the values -1024 and 1023, and zero, mixed at random within each block.
  const Coef extremes[] = {INT16_MIN, INT16_MAX, -1024, 1023, 0};
  expectAgreement(
      test, 500,
      [&](std::mt19937& rng) {
        // The "photo" draw supplies only the multipliers (1..40). Its coefficients are overwritten
        // on the next line.
        test.draw(kKinds[0], rng);
        for (Coef& c : test.block()) c = extremes[rng() % 5];
      },
      "extremes");
}

// The first check expects no vector member once the limit is Portable. The second expects none for
// a 2 x 2 size even at Avx2.
TEST(InverseDctVector, PortableCodeHasNoVectorMembers) {
  limitVectorBuild(VectorBuild::Portable);
  EXPECT_EQ(findVectorInverseTransform(8, 8), nullptr);
  limitVectorBuild(VectorBuild::Avx2);
  EXPECT_EQ(findVectorInverseTransform(2, 2), nullptr);
}

} // namespace
} // namespace codec
