// SPDX-License-Identifier: MIT
// The pixel encoder judged by outside decoders: ffmpeg and stb_image decode
// its baseline streams close to the input pixels, for colour (4:2:0) and
// grey, at sizes that are and are not whole MCUs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <type_traits>
#include <vector>

#include "codec/common/cpu_features.h"
#include "codec/encoder/compress_params.h"
#include "codec/encoder/pixel_encoder.h"
#include "support/codec_errors.h"
#include "support/jpeg_judges.h"
#include "support/jpeg_segments.h"
#include "support/pixel_measures.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint8_t sample(double value) { return uint8_t(std::clamp(std::lround(value), 0L, 255L)); }

// Smooth colour gradients with a soft ripple: the kind of picture a thumbnail shows.
Bytes testPicture(int width, int height, int channels) {
  Bytes pixels(size_t(width) * height * channels);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      uint8_t* p = &pixels[(size_t(y) * width + x) * channels];
      const double ripple = 50 * std::sin((x + 2 * y) / 9.0);
      p[0] = sample(60 + 140.0 * x / width + ripple);
      if (channels == 1) continue;
      p[1] = sample(200 - 140.0 * y / height + ripple / 2);
      p[2] = sample(128 + 90 * std::cos((x - y) / 13.0));
    }
  }
  return pixels;
}

// An encoder session writing to memory, with errors thrown.
struct Encoder {
  testsupport::ThrowingErrorManager errors; // throws CodecError
  codec::CompressSession session{};         // the record
  uint8_t* buffer = nullptr;                // the output
  size_t size = 0;                          // its length
  Encoder() {
    session.errorManager = &errors;
    codec::compressCreate(&session, codec::kLibVersion, sizeof session);
    codec::memoryDestination(&session, &buffer, &size);
  }
  ~Encoder() {
    codec::compressDestroy(&session);
    std::free(buffer);
  }
};

// Sets the image and the default parameters: grey or RGB input.
void setImage(codec::CompressSession* s, int width, int height, int channels) {
  s->imageWidth = uint32_t(width);
  s->imageHeight = uint32_t(height);
  s->inputComponents = channels;
  s->inColorSpace = channels == 1 ? codec::Grayscale : codec::RGB;
  codec::setDefaults(s);
}

Bytes encode(const Bytes& pixels, int width, int height, int channels, int quality) {
  Encoder e;
  codec::CompressSession* s = &e.session;
  setImage(s, width, height, channels);
  codec::setQuality(s, quality, true);
  s->writeJfifHeader = false;
  codec::compressPixels(s, pixels.data(), size_t(width) * channels);
  codec::finishCompress(s);
  return Bytes(e.buffer, e.buffer + e.size);
}

TEST(PixelEncoder, OutsideDecodersSeeTheInput) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  struct Case {
    int width, height, channels, quality;
    double minPsnr; // dB, both judges
  };
  const Case cases[] = {
      {160, 120, 3, 85, 35}, {17, 9, 3, 85, 32},    {1, 1, 3, 85, 45},    {64, 48, 1, 85, 45},
      {33, 7, 1, 85, 45},    {160, 90, 3, 100, 38}, {40, 24, 1, 100, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " channels " << c.channels << " quality "
                                    << c.quality);
    const Bytes pixels = testPicture(c.width, c.height, c.channels);
    const Bytes jpeg = encode(pixels, c.width, c.height, c.channels, c.quality);
    const std::vector<int> markers = testsupport::markerCodes(jpeg);
    EXPECT_EQ(markers.front(), 0xD8);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xC0), 1); // baseline
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xE0), 0); // no JFIF segment

    const Bytes ffmpeg = testsupport::ffmpegRawPlanesOf(jpeg, c.channels == 1 ? "gray" : "rgb24");
    const testsupport::StbImage stb = testsupport::stbDecode(jpeg);
    ASSERT_EQ(stb.width, c.width);
    ASSERT_EQ(stb.height, c.height);
    const double byFfmpeg = testsupport::psnr(ffmpeg, pixels), byStb = testsupport::psnr(stb.pixels, pixels);
    EXPECT_GE(byFfmpeg, c.minPsnr);
    EXPECT_GE(byStb, c.minPsnr);
    std::printf("pixel encoder %dx%d ch%d q%d: %zu bytes, PSNR ffmpeg %.2f dB, stb %.2f dB\n", c.width, c.height,
                c.channels, c.quality, jpeg.size(), byFfmpeg, byStb);
  }
}

// A flat picture has only DC terms: every decoder gives the level back exactly.
TEST(PixelEncoder, FlatLevelsComeBackExactly) {
  for (int level : {0, 1, 77, 128, 254, 255}) {
    const Bytes pixels(24 * 16, uint8_t(level));
    const testsupport::StbImage stb = testsupport::stbDecode(encode(pixels, 24, 16, 1, 75));
    EXPECT_EQ(stb.pixels, pixels) << level;
  }
}

// The integer forward DCT against T.81 A.3.3 in double precision, with unit
// quantizer steps: random and extreme blocks differ by at most 1.
TEST(PixelEncoder, ForwardDctFollowsTheDefinition) {
  Encoder e;
  codec::CompressSession* s = &e.session;
  setImage(s, 8, 8, 1);
  codec::setQuality(s, 100, true); // every step 1
  codec::initForwardDct(s);
  codec::ComponentInfo component{};
  std::srand(7);
  int worst = 0;
  for (int n = 0; n < 200; n++) {
    uint8_t samples[64];
    for (int i = 0; i < 64; i++)
      samples[i] = uint8_t(n == 0 ? 255 * ((i + i / 8) % 2) : n == 1 ? 0 : std::rand() % 256);
    codec::Coef block[64];
    s->fdct->transform(s, &component, samples, 8, block);
    for (int v = 0; v < 8; v++) {
      for (int u = 0; u < 8; u++) {
        double sum = 0;
        for (int y = 0; y < 8; y++)
          for (int x = 0; x < 8; x++)
            sum += (samples[y * 8 + x] - 128) * std::cos((2 * x + 1) * u * M_PI / 16) *
                   std::cos((2 * y + 1) * v * M_PI / 16);
        const double cu = u == 0 ? M_SQRT1_2 : 1, cv = v == 0 ? M_SQRT1_2 : 1;
        const long exact = std::lround(sum * cu * cv / 4);
        worst = std::max(worst, int(std::abs(exact - block[v * 8 + u])));
      }
    }
  }
  EXPECT_LE(worst, 1);
}

// The vector builds this processor runs (none off x86-64 or under
// QUILTKIT_PORTABLE_CODE).
std::vector<codec::VectorBuild> vectorBuilds() {
  codec::limitVectorBuild(codec::VectorBuild::Avx2);
  std::vector<codec::VectorBuild> builds;
  for (codec::VectorBuild b : {codec::VectorBuild::Sse2, codec::VectorBuild::Avx2})
    if (codec::vectorBuild() >= b) builds.push_back(b);
  return builds;
}

// Every vector build of the forward DCT gives the portable code's coefficients:
// random, extreme and flat blocks under random steps, steps of 1 (the largest
// quotients) and of 65535, each block also read with a stride wider than 8.
TEST(PixelEncoder, VectorForwardDctEqualsThePortableOne) {
  const std::vector<codec::VectorBuild> builds = vectorBuilds();
  if (builds.empty()) GTEST_SKIP() << "no vector build on this processor";
  Encoder e;
  codec::CompressSession* s = &e.session;
  setImage(s, 8, 8, 1);
  codec::ComponentInfo component{};
  uint16_t* steps = s->quantTables[0]->quantValues;
  const auto transformOf = [&](codec::VectorBuild build) {
    codec::limitVectorBuild(build);
    codec::initForwardDct(s);
    return s->fdct->transform;
  };
  const auto portable = transformOf(codec::VectorBuild::Portable);
  std::mt19937 random(37);
  constexpr size_t kStride = 13;
  for (int n = 0; n < 3000; n++) {
    const int stepKind = n % 4; // random, 1, 65535, random small
    for (int i = 0; i < 64; i++)
      steps[i] = uint16_t(stepKind == 1   ? 1
                          : stepKind == 2 ? 65535
                          : stepKind == 3 ? 1 + random() % 8
                                          : 1 + random() % 65535);
    uint8_t samples[8 * kStride];
    const int blockKind = n % 7; // checkerboards, flat 0 and 255, stripes, noise
    for (size_t i = 0; i < sizeof samples; i++) {
      const int x = int(i % kStride), y = int(i / kStride);
      samples[i] = uint8_t(blockKind == 0   ? 255 * ((x + y) % 2)
                           : blockKind == 1 ? 255 * ((x + y + 1) % 2)
                           : blockKind == 2 ? 0
                           : blockKind == 3 ? 255
                           : blockKind == 4 ? 255 * (x % 2)
                                            : random() % 256);
    }
    codec::Coef want[64];
    portable(s, &component, samples, kStride, want);
    for (codec::VectorBuild build : builds) {
      codec::Coef got[64];
      transformOf(build)(s, &component, samples, kStride, got);
      ASSERT_TRUE(std::equal(got, got + 64, want)) << "block " << n << " build " << int(build);
    }
  }
  codec::limitVectorBuild(codec::VectorBuild::Avx2);
}

// Every vector build converts every RGB triple to the portable code's Y, Cb
// and Cr (rows of 4099 pixels, so that each row also ends off the vector width).
TEST(PixelEncoder, VectorColourConversionEqualsThePortableOneForEveryColour) {
  const std::vector<codec::VectorBuild> builds = vectorBuilds();
  if (builds.empty()) GTEST_SKIP() << "no vector build on this processor";
  constexpr uint32_t kColours = 1u << 24, kRow = 4099;
  const auto converterOf = [](Encoder& e, codec::VectorBuild build) {
    codec::CompressSession* s = &e.session;
    setImage(s, kRow, 1, 3);
    codec::limitVectorBuild(build);
    codec::initColorConverter(s);
    return s->colorConverter->convertRow;
  };
  Encoder portableEncoder;
  const auto portable = converterOf(portableEncoder, codec::VectorBuild::Portable);
  std::vector<Encoder> encoders(builds.size());
  std::vector<std::remove_const_t<decltype(portable)>> vector;
  for (size_t b = 0; b < builds.size(); b++) vector.push_back(converterOf(encoders[b], builds[b]));
  codec::limitVectorBuild(codec::VectorBuild::Avx2);
  Bytes rgb(size_t{kRow} * 3);
  Bytes want(size_t{kRow} * 3), got(size_t{kRow} * 3);
  for (uint32_t first = 0; first < kColours; first += kRow) {
    const uint32_t count = std::min(kRow, kColours - first);
    for (uint32_t i = 0; i < count; i++) {
      const uint32_t colour = first + i;
      rgb[3 * i] = uint8_t(colour >> 16), rgb[3 * i + 1] = uint8_t(colour >> 8), rgb[3 * i + 2] = uint8_t(colour);
    }
    codec::SampleRow wantRows[3] = {&want[0], &want[kRow], &want[2 * kRow]};
    portable(&portableEncoder.session, rgb.data(), wantRows, count);
    for (size_t b = 0; b < builds.size(); b++) {
      codec::SampleRow gotRows[3] = {&got[0], &got[kRow], &got[2 * kRow]};
      vector[b](&encoders[b].session, rgb.data(), gotRows, count);
      ASSERT_TRUE(got == want) << "colours from " << first << " build " << int(builds[b]);
    }
  }
}

// Whole encodes, colour and grey, at qualities from 1 to 100: every vector
// build writes the portable code's bytes.
TEST(PixelEncoder, VectorBuildsWriteThePortableBytes) {
  const std::vector<codec::VectorBuild> builds = vectorBuilds();
  if (builds.empty()) GTEST_SKIP() << "no vector build on this processor";
  std::mt19937 random(5);
  Bytes noise(size_t(45) * 29 * 3);
  for (uint8_t& v : noise) v = uint8_t(random());
  struct Case {
    const char* name;
    Bytes pixels;
    int width, height, channels;
  };
  const Case cases[] = {
      {"picture, colour", testPicture(61, 37, 3), 61, 37, 3},
      {"picture, grey", testPicture(40, 24, 1), 40, 24, 1},
      {"noise, colour", noise, 45, 29, 3},
  };
  for (const Case& c : cases) {
    for (int quality : {1, 50, 90, 100}) {
      codec::limitVectorBuild(codec::VectorBuild::Portable);
      const Bytes want = encode(c.pixels, c.width, c.height, c.channels, quality);
      for (codec::VectorBuild build : builds) {
        codec::limitVectorBuild(build);
        EXPECT_TRUE(encode(c.pixels, c.width, c.height, c.channels, quality) == want)
            << c.name << " quality " << quality << " build " << int(build);
      }
    }
  }
  codec::limitVectorBuild(codec::VectorBuild::Avx2);
}

TEST(PixelEncoder, RefusesInputItCannotConvert) {
  Encoder e;
  codec::CompressSession* s = &e.session;
  s->imageWidth = s->imageHeight = 8;
  s->inputComponents = 4;
  s->inColorSpace = codec::CMYK;
  codec::setDefaults(s);
  const Bytes pixels(8 * 8 * 4, 0);
  EXPECT_EQ(testsupport::fatalCode([&] { codec::compressPixels(s, pixels.data(), 8 * 4); }),
            codec::kConversionNotSupported);
}

} // namespace
