// SPDX-License-Identifier: MIT
// Decoding to pixels through startDecompress and readScanlines: output
// geometry, module choice, scaling, block sizes, progressive files with and
// without block smoothing, and the decoded planes against ffmpeg's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "codec/decoder/decompress_session.h"
#include "codec/pixels/idct_members.h"
#include "support/codec_errors.h"
#include "support/jpeg_coefficients.h"
#include "support/jpeg_judges.h"
#include "support/jpeg_writer.h"
#include "support/pixel_decode.h"
#include "support/test_files.h"

namespace codec {
namespace {

using testsupport::CoefImage;
using testsupport::fatalCode;

using testsupport::Decoded;
using testsupport::decodePixels;

TEST(DecodePixels, ModuleChoiceFor420) {
  const std::vector<uint8_t> file = testsupport::readFixture("ff420_17x17_q5.jpg");
  const Decoded fancy = decodePixels(file);
  EXPECT_EQ(fancy.dctSizes, (std::vector<std::pair<int, int>>{{8, 8}, {16, 16}, {16, 16}}));
  EXPECT_EQ(fancy.recOutbufHeight, 1);
  EXPECT_EQ(fancy.components, 3);

  const Decoded merged = decodePixels(file, [](DecompressSession* s) { s->fancyUpsampling = false; });
  EXPECT_EQ(merged.dctSizes, (std::vector<std::pair<int, int>>{{8, 8}, {8, 8}, {8, 8}}));
  EXPECT_EQ(merged.recOutbufHeight, 2);

  const Decoded chroma422 = decodePixels(testsupport::readFixture("ff422_33x7_q4.jpg"));
  EXPECT_EQ(chroma422.dctSizes, (std::vector<std::pair<int, int>>{{8, 8}, {16, 8}, {16, 8}}));
}

TEST(DecodePixels, ScaledOutputSizes) {
  struct Case {
    const char* file;
    unsigned num, denom;
    uint32_t width, height;
  };
  for (const Case c : {Case{"gray_100x75.jpg", 1, 8, 13, 10}, Case{"gray_100x75.jpg", 1, 2, 50, 38},
                       Case{"gray_100x75.jpg", 3, 8, 38, 29}, Case{"gray_100x75.jpg", 2, 1, 200, 150},
                       Case{"ff420_100x75_q2.jpg", 1, 2, 50, 38}, Case{"ff420_227x149_q31.jpg", 5, 8, 142, 94},
                       Case{"h411_64x32.jpg", 1, 4, 16, 8}, Case{"ff422_33x7_q4.jpg", 7, 8, 29, 7}}) {
    const Decoded d = decodePixels(testsupport::readFixture(c.file), [&](DecompressSession* s) {
      s->scaleNum = c.num;
      s->scaleDenom = c.denom;
    });
    EXPECT_EQ(d.width, c.width) << c.file << " " << c.num << "/" << c.denom;
    EXPECT_EQ(d.height, c.height) << c.file << " " << c.num << "/" << c.denom;
  }
}

// At scale 1/8 every block becomes one pixel: its DC, the block's mean.
TEST(DecodePixels, EighthScaleGivesBlockMeans) {
  const std::vector<uint8_t> file = testsupport::readFixture("gray_100x75.jpg");
  const Decoded full = decodePixels(file);
  const Decoded eighth = decodePixels(file, [](DecompressSession* s) {
    s->scaleNum = 1;
    s->scaleDenom = 8;
  });
  ASSERT_EQ(eighth.width, 13u);
  for (uint32_t by = 0; by < 75 / 8; ++by)
    for (uint32_t bx = 0; bx < 100 / 8; ++bx) {
      int sum = 0;
      for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) sum += full.pixels[(by * 8 + y) * 100 + bx * 8 + x];
      EXPECT_NEAR(eighth.pixels[by * 13 + bx], sum / 64.0, 2.0) << "block " << bx << "," << by;
    }
}

TEST(DecodePixels, ReadingPastTheEndWarnsOnce) {
  const std::vector<uint8_t> file = testsupport::readFixture("gray_17x17.jpg");
  testsupport::ThrowingErrorManager errors;
  DecompressSession session{};
  session.errorManager = &errors;
  decompressCreate(&session, kLibVersion, sizeof session);
  memorySource(&session, file.data(), file.size());
  readHeader(&session, true);
  ASSERT_TRUE(startDecompress(&session));
  std::vector<Sample> row(17);
  SampleRow pointer = row.data();
  while (session.outputScanline < session.outputHeight) ASSERT_EQ(readScanlines(&session, &pointer, 1), 1u);
  EXPECT_EQ(readScanlines(&session, &pointer, 1), 0u);
  EXPECT_EQ(errors.numWarnings, 1);
  EXPECT_EQ(session.outputScanline, 17u);
  EXPECT_TRUE(finishDecompress(&session));
  decompressDestroy(&session);
}

TEST(DecodePixels, RefusedRequests) {
  // A 12-bit frame reads its header but cannot be decoded to 8-bit pixels.
  std::vector<uint8_t> twelveBit = testsupport::readFixture("gray_17x17.jpg");
  for (size_t i = 0; i + 4 < twelveBit.size(); ++i)
    if (twelveBit[i] == 0xFF && twelveBit[i + 1] == 0xC0) {
      twelveBit[i + 1] = 0xC1; // extended sequential allows 12 bits
      twelveBit[i + 4] = 12;
      break;
    }
  EXPECT_EQ(fatalCode([&] { decodePixels(twelveBit); }), kBadPrecision);
  // Colour quantization is not part of this codec.
  EXPECT_EQ(fatalCode([&] {
              decodePixels(testsupport::readFixture("ff444_17x17_q2.jpg"),
                           [](DecompressSession* s) { s->quantizeColors = true; });
            }),
            kNotCompiled);
  // Only the accurate inverse DCT is built.
  for (int method : {1, 2, 7})
    EXPECT_EQ(fatalCode([&] {
                decodePixels(testsupport::readFixture("gray_17x17.jpg"),
                             [&](DecompressSession* s) { s->dctMethod = method; });
              }),
              kNotCompiled)
        << method;
}

// Decoded planes (chroma replicated, no colour conversion) against ffmpeg's own planes.
TEST(DecodePixels, PlanesMatchFfmpeg) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "ffmpeg not available";
  for (const char* name :
       {"ff420_100x75_q2.jpg", "ff420_17x17_q5.jpg", "ff422_33x7_q4.jpg", "h411_64x32.jpg", "h420_48x40_rst5.jpg",
        "stb420_100x75_q50.jpg", "ff444_100x75_q10.jpg", "gray_33x7_rst1.jpg"}) {
    const std::string path = testsupport::fixturePath(name);
    int hs[3] = {1, 1, 1}, vs[3] = {1, 1, 1};
    const Decoded ours = decodePixels(testsupport::readFileBytes(path), [&](DecompressSession* s) {
      s->outColorSpace = s->jpegColorSpace; // planes as decoded
      s->fancyUpsampling = false;           // chroma replicated like the planes below
      for (int ci = 0; ci < s->componentCount; ++ci) {
        hs[ci] = s->components[ci].hSampling;
        vs[ci] = s->components[ci].vSampling;
      }
    });
    const int n = ours.components;
    const uint32_t rh = uint32_t(hs[0] / hs[n > 1 ? 1 : 0]); // chroma subsampling relative to luma
    const uint32_t rv = uint32_t(vs[0] / vs[n > 1 ? 1 : 0]);
    const uint32_t w = ours.width, h = ours.height;
    const uint32_t cw = (w + rh - 1) / rh;
    const uint32_t ch = (h + rv - 1) / rv;
    std::vector<std::pair<uint32_t, uint32_t>> sizes = {{w, h}};
    for (int c = 1; c < n; ++c) sizes.emplace_back(cw, ch);
    const std::vector<std::vector<uint8_t>> planes = testsupport::ffmpegPlanes(path, sizes);
    ASSERT_EQ(planes.size(), size_t(n)) << name;
    int worst = 0;
    for (int c = 0; c < n; ++c)
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
          const uint8_t ref = c == 0 ? planes[0][size_t(y) * w + x] : planes[size_t(c)][(y / rv) * cw + x / rh];
          worst = std::max(worst, std::abs(int(ours.pixels[(size_t(y) * w + x) * n + c]) - int(ref)));
        }
    EXPECT_LE(worst, 2) << name;
  }
}

// Without fancy upsampling, 2x1 and 2x2 files go through the merged upsampler;
// its pixels must match ffmpeg's planes, chroma replicated, converted with the
// JFIF equations in double precision. Grey output of a colour file is its luminance.
TEST(DecodePixels, MergedUpsamplingAndGreyOutputAgainstFfmpeg) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "ffmpeg not available";
  for (const char* name : {"ff420_100x75_q2.jpg", "ff422_33x7_q4.jpg", "stb420_17x17_q90.jpg", "ff420_1x1_q3.jpg"}) {
    const std::string path = testsupport::fixturePath(name);
    const std::vector<uint8_t> file = testsupport::readFileBytes(path);
    int ratioH = 1, ratioV = 1;
    const Decoded merged = decodePixels(file, [&](DecompressSession* s) {
      s->fancyUpsampling = false;
      ratioH = s->components[0].hSampling / s->components[1].hSampling;
      ratioV = s->components[0].vSampling / s->components[1].vSampling;
    });
    ASSERT_EQ(merged.recOutbufHeight, ratioV) << name; // merged upsampling in use
    const uint32_t w = merged.width, h = merged.height;
    const uint32_t cw = (w + uint32_t(ratioH) - 1) / uint32_t(ratioH);
    const uint32_t ch = (h + uint32_t(ratioV) - 1) / uint32_t(ratioV);
    const std::vector<std::vector<uint8_t>> planes = testsupport::ffmpegPlanes(path, {{w, h}, {cw, ch}, {cw, ch}});
    ASSERT_EQ(planes.size(), 3u) << name;
    const auto clampRound = [](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); };
    int worst = 0;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const double luma = planes[0][y * w + x];
        const size_t c = (y / uint32_t(ratioV)) * cw + x / uint32_t(ratioH);
        const double cb = planes[1][c] - 128.0, cr = planes[2][c] - 128.0;
        const int expected[3] = {clampRound(luma + 1.402 * cr), clampRound(luma - 0.344136286 * cb - 0.714136286 * cr),
                                 clampRound(luma + 1.772 * cb)};
        for (int k = 0; k < 3; ++k)
          worst = std::max(worst, std::abs(expected[k] - int(merged.pixels[(size_t(y) * w + x) * 3 + k])));
      }
    EXPECT_LE(worst, 3) << name;

    const Decoded grey = decodePixels(file, [](DecompressSession* s) { s->outColorSpace = Grayscale; });
    ASSERT_EQ(grey.components, 1);
    int worstGrey = 0;
    for (size_t i = 0; i < grey.pixels.size(); ++i)
      worstGrey = std::max(worstGrey, std::abs(int(grey.pixels[i]) - int(planes[0][i])));
    EXPECT_LE(worstGrey, 2) << name;
  }
}

// Grey files of every block size 1..8 decode to the inverse DCT's formula.
TEST(DecodePixels, BlockSizesFollowTheFormula) {
  for (int n = 1; n <= 8; ++n) {
    const CoefImage image = testsupport::randomCoefImage(n, 3 * uint32_t(n) + 1, 2 * uint32_t(n), false, 7u + n);
    testsupport::WriteOptions options;
    options.sofMarker = 0xC1;
    const Decoded d = decodePixels(testsupport::writeCoefImage(image, options));
    ASSERT_EQ(d.width, image.width) << n;
    const testsupport::CoefComponent& comp = image.components[0];
    const UnclampedTransform transform = findUnclampedTransform(n, n);
    std::vector<int32_t> ones(64, 1), samples(size_t(n) * n);
    int worst = 0;
    for (uint32_t y = 0; y < d.height; ++y)
      for (uint32_t x = 0; x < d.width; ++x) {
        transform(comp.at(y / uint32_t(n), x / uint32_t(n)).data(), ones.data(), samples.data());
        const int expected = std::clamp(samples[(y % uint32_t(n)) * uint32_t(n) + x % uint32_t(n)] + 128, 0, 255);
        worst = std::max(worst, std::abs(expected - int(d.pixels[y * d.width + x])));
      }
    EXPECT_EQ(worst, 0) << "block size " << n;
  }
}

// A complete progressive file decodes exactly like the same coefficients in one sequential scan.
TEST(DecodePixels, ProgressiveEqualsSequential) {
  for (bool color : {false, true}) {
    const CoefImage image = testsupport::randomCoefImage(8, 37, 29, color, 11);
    testsupport::WriteOptions sequential;
    testsupport::WriteOptions progressive;
    progressive.sofMarker = 0xC2;
    progressive.scans = testsupport::progressiveScript(int(image.components.size()));
    const Decoded a = decodePixels(testsupport::writeCoefImage(image, sequential));
    const Decoded b = decodePixels(testsupport::writeCoefImage(image, progressive));
    EXPECT_EQ(a.pixels, b.pixels) << (color ? "colour" : "grey");
    EXPECT_EQ(b.warnings, 0);
  }
}

// A progressive file whose AC scans never came: smoothing estimates the low
// coefficients from the neighbouring DC values, so blocks are no longer flat.
TEST(DecodePixels, BlockSmoothingOfDcOnlyProgressiveFile) {
  CoefImage image = testsupport::randomCoefImage(8, 32, 32, false, 5);
  for (auto& block : image.components[0].blocks) {
    const int16_t dc = int16_t(block[0] % 200); // stays inside the sample range
    block.fill(0);
    block[0] = dc;
  }
  for (auto& q : image.components[0].quant) q = 4;
  testsupport::WriteOptions options;
  options.sofMarker = 0xC2;
  options.scans = {{{0}, 0, 0, 0, 0}}; // the DC scan only
  const std::vector<uint8_t> file = testsupport::writeCoefImage(image, options);
  const auto flatBlocks = [](const Decoded& d) {
    int flat = 0;
    for (uint32_t by = 0; by < 4; ++by)
      for (uint32_t bx = 0; bx < 4; ++bx) {
        bool same = true;
        for (uint32_t y = 0; y < 8; ++y)
          for (uint32_t x = 0; x < 8; ++x)
            same = same && d.pixels[(by * 8 + y) * 32 + bx * 8 + x] == d.pixels[by * 8 * 32 + bx * 8];
        flat += same ? 1 : 0;
      }
    return flat;
  };
  const Decoded smoothed = decodePixels(file);
  const Decoded plain = decodePixels(file, [](DecompressSession* s) { s->blockSmoothing = false; });
  EXPECT_EQ(flatBlocks(plain), 16);
  EXPECT_LT(flatBlocks(smoothed), 4);
  // Smoothing only adds detail: block means stay where the DC puts them.
  for (uint32_t b = 0; b < 16; ++b) {
    const uint32_t bx = b % 4, by = b / 4;
    double sum = 0;
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 8; ++x) sum += smoothed.pixels[(by * 8 + y) * 32 + bx * 8 + x];
    EXPECT_NEAR(sum / 64, plain.pixels[by * 8 * 32 + bx * 8], 3.0) << "block " << b;
  }
}

// Damaged entropy-coded data decodes to pixels with warnings or stops with a
// codec error; it never reads or writes outside the buffers (sanitizer build).
TEST(DecodePixels, DamagedFilesDecodeOrFailCleanly) {
  std::mt19937 random(99);
  for (const char* name : {"ff420_100x75_q2.jpg", "ff422_33x7_q4.jpg", "h411_64x32.jpg", "gray_33x7_rst1.jpg"}) {
    const std::vector<uint8_t> original = testsupport::readFixture(name);
    for (int variant = 0; variant < 12; ++variant) {
      std::vector<uint8_t> damaged = original;
      const size_t start = damaged.size() / 2; // well inside the scan data
      for (int k = 0; k < 4; ++k)
        damaged[start + random() % (damaged.size() - start - 2)] ^= uint8_t(1 + random() % 255);
      try {
        const Decoded d = decodePixels(damaged);
        EXPECT_EQ(d.pixels.size(), size_t(d.width) * d.height * size_t(d.components)) << name;
      } catch (const testsupport::CodecError&) {}
    }
  }
}

// The estimates of T.81 K.8 in numbers: one row of three DC-only blocks
// (DC 100, 0, -100, all steps 1). Left and right edges repeat the block's own
// DC, and one block row has itself above and below.
TEST(DecodePixels, BlockSmoothingEstimates) {
  CoefImage image = testsupport::randomCoefImage(8, 24, 8, false, 1);
  const int16_t dcs[3] = {100, 0, -100};
  for (int b = 0; b < 3; ++b) {
    image.components[0].at(0, uint32_t(b)).fill(0);
    image.components[0].at(0, uint32_t(b))[0] = dcs[b];
  }
  testsupport::WriteOptions options;
  options.sofMarker = 0xC2;
  options.scans = {{{0}, 0, 0, 0, 0}};
  const Decoded d = decodePixels(testsupport::writeCoefImage(image, options));
  // position 1: (128 + 36 (DC4 - DC6)) / 256; position 2: 9 (DC4 + DC6 - 2 DC5), rounded the same way.
  const int expected[3][2] = {{14, -4}, {28, 0}, {14, 4}};
  const UnclampedTransform transform = findUnclampedTransform(8, 8);
  std::vector<int32_t> ones(64, 1), samples(64);
  for (int b = 0; b < 3; ++b) {
    Coef block[64] = {};
    block[0] = dcs[b];
    block[1] = Coef(expected[b][0]);
    block[2] = Coef(expected[b][1]);
    transform(block, ones.data(), samples.data());
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 8; ++x)
        ASSERT_EQ(int(d.pixels[y * 24 + uint32_t(b) * 8 + x]), std::clamp(samples[y * 8 + x] + 128, 0, 255))
            << "block " << b << " at " << x << "," << y;
  }
}

} // namespace
} // namespace codec
