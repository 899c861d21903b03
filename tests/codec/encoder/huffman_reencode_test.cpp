// SPDX-License-Identifier: MIT
// Fixture files re-encoded by the Huffman encoder, one scan per component
// (sequential with standard or optimized tables, or progressive), judged by
// reading the coefficients back with our decoder and by ffmpeg, whose
// decode of the new file must equal its decode of the fixture exactly.
#include <gtest/gtest.h>

#include <cstring>

#include "support/jpeg_coefficients.h"
#include "support/huffman_harness.h"
#include "support/jpeg_judges.h"
#include "support/test_files.h"

using namespace testsupport;

namespace {

enum class Mode { Standard, Optimized, Progressive };

// Progressive steps per component, exercising every progressive variant.
struct Step {
  // Spectral start and end in zig-zag positions, then the successive-approximation high and low
  // bit positions.
  int Ss, Se, Ah, Al;
};
// DC first at Al 1, then AC bands 1-5 at Al 2 and 6-63 at Al 1. Next, band 1-5 is refined to Al 1,
// DC is refined, and finally all AC is refined to Al 0. Every coefficient thus ends at full
// precision.
const Step kSteps[] = {{0, 0, 0, 1}, {1, 5, 0, 2}, {6, 63, 0, 1}, {1, 5, 2, 1}, {0, 0, 1, 0}, {1, 63, 1, 0}};

std::vector<uint8_t> reencode(const CoefImage& image, Mode mode) {
  std::vector<HarnessComponent> components;
  for (size_t c = 0; c < image.components.size(); ++c) {
    // The first component uses table slots 0, and every other component shares slots 1. The last
    // field is the component's index.
    const int slot = c == 0 ? 0 : 1;
    const CoefComponent& comp = image.components[c];
    components.push_back({comp.hSampling, comp.vSampling, slot, slot, static_cast<int>(c)});
  }
  HuffmanHarness h(components);
  std::vector<std::vector<codec::CoefBlock>> storage;
  for (const CoefComponent& comp : image.components) {
    // Each component's quantization table is added in component order for the written file.
    h.quantTables.push_back(comp.quant);
    // Blocks are copied in row-major order, matching the order in which a one-block-per-MCU scan
    // visits them.
    auto& blocks = storage.emplace_back(comp.widthInBlocks * comp.heightInBlocks);
    for (uint32_t row = 0; row < comp.heightInBlocks; ++row)
      for (uint32_t col = 0; col < comp.widthInBlocks; ++col)
        std::memcpy(blocks[row * comp.widthInBlocks + col], comp.at(row, col).data(), sizeof(codec::CoefBlock));
  }
  // Every component gets its own non-interleaved scans, with one block per MCU.
  for (size_t c = 0; c < storage.size(); ++c) {
    std::vector<std::vector<codec::CoefBlock*>> mcus;
    for (auto& block : storage[c]) mcus.push_back({&block});
    if (mode == Mode::Progressive) {
      for (const Step& s : kSteps) {
        h.setScan({static_cast<int>(c)}, s.Ss, s.Se, s.Ah, s.Al);
        // DC refinement scans (Ss 0, Ah > 0) are encoded without optimization, while all other
        // steps use optimized tables.
        h.encodeScan(mcus, !(s.Ss == 0 && s.Ah > 0));
      }
    } else {
      h.setScan({static_cast<int>(c)}, 0, 63, 0, 0);
      h.encodeScan(mcus, mode == Mode::Optimized);
    }
  }
  return h.file(static_cast<int>(image.width), static_cast<int>(image.height));
}

TEST(HuffmanReencodeTest, FixturesKeepTheirCoefficientsAndPixels) {
  const char* const fixtures[] = {"ff420_100x75_q2.jpg", "ff422_33x7_q4.jpg",    "ff444_17x17_q2.jpg",
                                  "gray_33x7_rst1.jpg",  "stb420_17x17_q90.jpg", "ff420_227x149_q31.jpg"};
  const bool ffmpeg = haveFfmpeg();
  for (const char* name : fixtures) {
    const std::string source = fixturePath(name);
    const CoefImage original = readCoefImage(readFileBytes(source));
    const auto sizes = nativePlaneSizes(original);
    // Without ffmpeg only the coefficient comparison runs. With it, the fixture's own decode is
    // the reference the new files must equal.
    const auto expectedPlanes = ffmpeg ? ffmpegPlanes(source, sizes) : std::vector<std::vector<uint8_t>>{};
    if (ffmpeg) {
      ASSERT_EQ(expectedPlanes.size(), sizes.size()) << "ffmpeg cannot decode " << name;
    }
    for (Mode mode : {Mode::Standard, Mode::Optimized, Mode::Progressive}) {
      // The mode number is its position in the enum: 0 for standard, 1 for optimized, 2 for
      // progressive.
      const std::string what = std::string(name) + " mode " + std::to_string(static_cast<int>(mode));
      const std::vector<uint8_t> file = reencode(original, mode);
      const CoefImage decoded = readCoefImage(file);
      ASSERT_EQ(decoded.components.size(), original.components.size()) << what;
      // Reading the new file must produce no warnings, not just the right coefficients.
      EXPECT_TRUE(decoded.warnings.empty()) << what;
      for (size_t c = 0; c < original.components.size(); ++c) {
        const CoefComponent& a = original.components[c];
        const CoefComponent& b = decoded.components[c];
        ASSERT_EQ(a.widthInBlocks, b.widthInBlocks) << what;
        ASSERT_EQ(a.heightInBlocks, b.heightInBlocks) << what;
        int mismatches = 0;
        for (uint32_t row = 0; row < a.heightInBlocks; ++row)
          for (uint32_t col = 0; col < a.widthInBlocks; ++col) mismatches += a.at(row, col) != b.at(row, col);
        EXPECT_EQ(mismatches, 0) << what << " component " << c;
      }
      if (ffmpeg) {
        const std::string path = tempPath("_reencoded.jpg");
        writeFileBytes(path, file);
        EXPECT_EQ(ffmpegPlanes(path, sizes), expectedPlanes) << what;
        std::remove(path.c_str());
      }
    }
  }
}

} // namespace
