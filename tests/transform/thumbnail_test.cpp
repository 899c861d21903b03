// SPDX-License-Identifier: MIT
// Thumbnails made from the image: their size, their stream, and their
// content judged by ffmpeg against the source reduced to the same size by
// area means. Luma is judged; the colour PSNR is printed only, since 4:2:0
// chroma cannot follow the pixel-sized colour detail of some fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/jpeg_judges.h"
#include "support/jpeg_segments.h"
#include "support/pixel_measures.h"
#include "support/test_files.h"
#include "transform/thumbnail.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Thumbnail, SizeAndContentOfFixtures) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  struct Case {
    const char* fixture;
    uint32_t maxSide;
    int width, height; // of the thumbnail
    double minPsnr;    // luma PSNR in dB against the source reduced by area means
  };
  const Case cases[] = {
      {"ff420_1920x1080_photo.jpg", 160, 160, 90, 38},  // decoded at 1/8
      {"ff420_1920x1080_photo.jpg", 300, 300, 169, 36}, // decoded at 1/4
      {"ff420_1920x1080_photo.jpg", 500, 500, 281, 36}, // decoded at 1/2
      {"ff420_227x149_q31.jpg", 160, 160, 105, 36},     // decoded whole
      {"gray_100x75.jpg", 160, 100, 75, 38},            // small enough already
      {"ff444_17x17_q2.jpg", 8, 8, 8, 22},              // noise: the 1/2 scale is no area mean
      {"ff420_1x1_q3.jpg", 160, 1, 1, 40},
      {"stb444_33x7_q95.jpg", 16, 16, 3, 28},
  };
  std::map<std::string, Bytes> decoded; // ffmpeg's decode of each source, by fixture and format
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " at " + std::to_string(c.maxSide));
    const Bytes source = testsupport::readFixture(c.fixture);
    const Bytes thumbnail = transform::makeThumbnail(source.data(), source.size(), c.maxSide);
    ASSERT_FALSE(thumbnail.empty());
    const std::vector<int> markers = testsupport::markerCodes(thumbnail);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xC0), 1);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xE0), 0);

    const testsupport::StbImage stb = testsupport::stbDecode(thumbnail);
    EXPECT_EQ(stb.width, c.width);
    EXPECT_EQ(stb.height, c.height);
    const testsupport::StbImage whole = testsupport::stbDecode(source);
    double psnr[2] = {0, 0}; // luma, colour
    for (int channels : {1, 3}) {
      const std::string format = channels == 1 ? "gray" : "rgb24";
      Bytes& pixels = decoded[std::string(c.fixture) + format];
      if (pixels.empty()) pixels = testsupport::ffmpegRawPlanesOf(source, format);
      const Bytes expected = testsupport::areaReduce(pixels, whole.width, whole.height, channels, c.width, c.height);
      psnr[channels / 3] = testsupport::psnr(testsupport::ffmpegRawPlanesOf(thumbnail, format), expected);
    }
    EXPECT_GE(psnr[0], c.minPsnr);
    std::printf("thumbnail of %s at %u: %dx%d, %zu bytes, PSNR against the reduced source: luma %.2f dB, RGB %.2f dB\n",
                c.fixture, c.maxSide, stb.width, stb.height, thumbnail.size(), psnr[0], psnr[1]);
  }
}

TEST(Thumbnail, DataThatIsNoImageGivesNone) {
  const Bytes garbage = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x12, 0x34};
  EXPECT_TRUE(transform::makeThumbnail(garbage.data(), garbage.size()).empty());
  const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
  EXPECT_TRUE(transform::makeThumbnail(text.data(), text.size()).empty());
  EXPECT_TRUE(transform::makeThumbnail(nullptr, 0).empty());
  const Bytes source = testsupport::readFixture("gray_17x17.jpg");
  EXPECT_TRUE(transform::makeThumbnail(source.data(), source.size(), 0).empty());
}

} // namespace
