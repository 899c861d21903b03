// SPDX-License-Identifier: MIT
// The Huffman encoder's data judged by outside decoders: blocks are coded,
// wrapped into a minimal file (steps all 1) and decoded by stb_image or
// ffmpeg; the pixels must match a floating-point inverse DCT of the blocks.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "support/huffman_harness.h"
#include "support/jpeg_judges.h"
#include "support/test_files.h"

using namespace testsupport;
using codec::CoefBlock;

namespace {

constexpr int kTolerance = 2; // outside decoders use integer inverse DCTs

// Pixels of one block by the T.81 A.3.3 inverse DCT, level-shifted and clamped.
void inverseDct(const CoefBlock& block, uint8_t* out, int stride) {
  static const auto basis = [] { // basis[x][u] = C(u) cos((2x + 1) u pi / 16) / 2
    std::array<std::array<double, 8>, 8> b{};
    const double pi = std::acos(-1.0);
    for (int x = 0; x < 8; ++x)
      for (int u = 0; u < 8; ++u) b[x][u] = (u == 0 ? std::sqrt(0.5) : 1.0) * std::cos((2 * x + 1) * u * pi / 16) / 2;
    return b;
  }();
  double samples[64] = {};
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u) {
      if (block[v * 8 + u] == 0) continue;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) samples[y * 8 + x] += block[v * 8 + u] * basis[x][u] * basis[y][v];
    }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      out[y * stride + x] = static_cast<uint8_t>(std::clamp(std::lround(samples[y * 8 + x] + 128), 0L, 255L));
}

// A plane of blocks with random, mostly sparse coefficients.
struct Plane {
  Plane(int bw, int bh, unsigned seed, double density = 0.5) : widthInBlocks(bw), heightInBlocks(bh), blocks(bw * bh) {
    std::mt19937 rng(seed);
    const std::vector<int> order = zigzagOrder(8);
    for (auto& block : blocks) {
      std::memset(block, 0, sizeof block);
      block[0] = static_cast<codec::Coef>(std::uniform_int_distribution<int>(-400, 400)(rng));
      for (int k = 1; k < 64; ++k) {
        if (std::uniform_real_distribution<double>(0, 1)(rng) > density - k / 160.0) continue;
        const int limit = k < 6 ? 40 : 6;
        block[order[k]] = static_cast<codec::Coef>(std::uniform_int_distribution<int>(-limit, limit)(rng));
      }
    }
  }
  CoefBlock& at(int bx, int by) { return blocks[by * widthInBlocks + bx]; }
  std::vector<uint8_t> pixels() {
    std::vector<uint8_t> out(widthInBlocks * 8 * heightInBlocks * 8);
    for (int by = 0; by < heightInBlocks; ++by)
      for (int bx = 0; bx < widthInBlocks; ++bx)
        inverseDct(at(bx, by), &out[(by * 8) * widthInBlocks * 8 + bx * 8], widthInBlocks * 8);
    return out;
  }
  std::vector<std::vector<CoefBlock*>> singleMcus() {
    std::vector<std::vector<CoefBlock*>> mcus;
    for (auto& b : blocks) mcus.push_back({&b});
    return mcus;
  }
  int widthInBlocks, heightInBlocks;
  std::vector<CoefBlock> blocks;
};

int maxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return 999;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

std::vector<uint8_t> stbGray(const std::vector<uint8_t>& file, int width, int height) {
  const StbImage image = stbDecode(file);
  if (image.channels != 1 || image.width != width || image.height != height) return {};
  return image.pixels;
}

struct ScanStep {
  int Ss, Se, Ah, Al;
};

// A progressive sequence using all four progressive coding variants.
const ScanStep kProgression[] = {{0, 0, 0, 1}, {1, 5, 0, 2}, {6, 63, 0, 2}, {1, 63, 2, 1}, {0, 0, 1, 0}, {1, 63, 1, 0}};

// Codes a plane with the progression above (optimized tables) and decodes it with stb_image.
std::vector<uint8_t> progressiveThroughStb(Plane& plane, HuffmanHarness& h) {
  for (const ScanStep& s : kProgression) {
    h.setScan({0}, s.Ss, s.Se, s.Ah, s.Al);
    h.encodeScan(plane.singleMcus(), !(s.Ss == 0 && s.Ah > 0));
  }
  return stbGray(h.file(plane.widthInBlocks * 8, plane.heightInBlocks * 8), plane.widthInBlocks * 8,
                 plane.heightInBlocks * 8);
}

TEST(HuffmanJudgeTest, LongestEobRunIsSplit) {
  // 32,768 blocks with DC only: the AC first scans hold one EOB run of 32,767 and one of 1.
  Plane plane(256, 128, 9, 0.0);
  HuffmanHarness h;
  EXPECT_LE(maxDifference(progressiveThroughStb(plane, h), plane.pixels()), kTolerance);
}

TEST(HuffmanJudgeTest, CorrectionBitsOverflowTheBufferIntoAnEobRun) {
  // Every AC coefficient is already non-zero before the last refinement, so
  // blocks add up to 63 correction bits each to a growing EOB run.
  Plane plane(20, 6, 13, 0.0);
  const std::vector<int> order = zigzagOrder(8);
  for (auto& block : plane.blocks)
    for (int k = 1; k < 64; ++k) block[order[k]] = static_cast<codec::Coef>((k % 3 == 0 ? -1 : 1) * (2 + k % 2));
  HuffmanHarness h;
  EXPECT_LE(maxDifference(progressiveThroughStb(plane, h), plane.pixels()), kTolerance);
}

TEST(HuffmanJudgeTest, GrayscaleDecodesInStbImage) {
  struct Case {
    const char* what;
    bool progressive;
    bool optimize;
    uint32_t restartInterval;
  };
  const Case cases[] = {
      {"sequential, standard tables", false, false, 0}, {"sequential, optimized tables", false, true, 0},
      {"sequential with restarts", false, false, 5},    {"progressive", true, true, 0},
      {"progressive with restarts", true, true, 7},
  };
  for (const Case& c : cases) {
    Plane plane(9, 7, 11);
    HuffmanHarness h;
    h.session.restartInterval = c.restartInterval;
    if (c.progressive) {
      for (const ScanStep& s : kProgression) {
        h.setScan({0}, s.Ss, s.Se, s.Ah, s.Al);
        // DC refinement scans need no table and have no statistics pass.
        h.encodeScan(plane.singleMcus(), c.optimize && !(s.Ss == 0 && s.Ah > 0));
      }
    } else {
      h.encodeScan(plane.singleMcus(), c.optimize);
    }
    if (c.restartInterval != 0) {
      std::vector<uint8_t> file = h.file(72, 56);
      // Insert a DRI segment after SOI.
      const uint8_t dri[] = {0xFF, 0xDD, 0x00, 0x04, 0x00, static_cast<uint8_t>(c.restartInterval)};
      file.insert(file.begin() + 2, std::begin(dri), std::end(dri));
      EXPECT_LE(maxDifference(stbGray(file, 72, 56), plane.pixels()), kTolerance) << c.what;
    } else {
      EXPECT_LE(maxDifference(stbGray(h.file(72, 56), 72, 56), plane.pixels()), kTolerance) << c.what;
    }
  }
}

// Y, Cb, Cr planes of a 4:2:0 file as ffmpeg decodes them.
std::vector<uint8_t> ffmpegYuv420(const std::vector<uint8_t>& file, const std::string& name) {
  const std::string in = tempPath("_" + name + ".jpg");
  writeFileBytes(in, file);
  std::vector<uint8_t> planes = ffmpegRawPlanes(in, "yuvj420p");
  if (getenv("KEEP") == nullptr) std::remove(in.c_str());
  return planes;
}

TEST(HuffmanJudgeTest, InterleavedColourDecodesInFfmpeg) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  for (bool progressive : {false, true}) {
    // 32 x 32 pixels, 4:2:0: luma 4 x 4 blocks, chroma 2 x 2 blocks each.
    Plane luma(4, 4, 3), cb(2, 2, 4), cr(2, 2, 5);
    HuffmanHarness h({{2, 2, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}});
    std::vector<std::vector<CoefBlock*>> interleaved;
    for (int my = 0; my < 2; ++my)
      for (int mx = 0; mx < 2; ++mx)
        interleaved.push_back({&luma.at(2 * mx, 2 * my), &luma.at(2 * mx + 1, 2 * my), &luma.at(2 * mx, 2 * my + 1),
                               &luma.at(2 * mx + 1, 2 * my + 1), &cb.at(mx, my), &cr.at(mx, my)});
    if (progressive) {
      h.setScan({0, 1, 2}, 0, 0, 0, 0);
      h.encodeScan(interleaved, true);
      Plane* planes[] = {&luma, &cb, &cr};
      for (int c = 0; c < 3; ++c) {
        h.setScan({c}, 1, 63, 0, 0);
        h.encodeScan(planes[c]->singleMcus(), true);
      }
    } else {
      h.setScan({0, 1, 2}, 0, 63, 0, 0);
      h.encodeScan(interleaved, false);
    }
    std::vector<uint8_t> expected = luma.pixels();
    for (Plane* p : {&cb, &cr}) {
      const auto pixels = p->pixels();
      expected.insert(expected.end(), pixels.begin(), pixels.end());
    }
    const auto decoded = ffmpegYuv420(h.file(32, 32), progressive ? "huffenc_judge_prog" : "huffenc_judge_seq");
    EXPECT_LE(maxDifference(decoded, expected), kTolerance) << (progressive ? "progressive" : "sequential");
  }
}

} // namespace
