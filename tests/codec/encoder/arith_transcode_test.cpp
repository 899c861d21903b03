// SPDX-License-Identifier: MIT
// Whole files through arithmetic coding: every fixture goes Huffman ->
// arithmetic -> Huffman without changing a coefficient, and ffmpeg decodes
// the final Huffman file to the source's planes.
#include <gtest/gtest.h>

#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_session.h"
#include "support/codec_errors.h"
#include "support/jpeg_coefficients.h"
#include "support/jpeg_judges.h"
#include "support/jpeg_segments.h"
#include "support/test_files.h"

namespace codec {
namespace {

using testsupport::JpegCoefficients;
using testsupport::readFixture;
using testsupport::TranscodeSettings;

constexpr uint8_t kDacCode = 0xCC;

// Warnings our decoder counts while reading all of a file's coefficients.
int decodingWarnings(const std::vector<uint8_t>& jpeg) {
  testsupport::ThrowingErrorManager errors;
  DecompressSession session{};
  session.errorManager = &errors;
  decompressCreate(&session, kLibVersion, sizeof(session));
  memorySource(&session, jpeg.data(), jpeg.size());
  readHeader(&session, true);
  readCoefficients(&session);
  finishDecompress(&session);
  const int warnings = errors.numWarnings;
  decompressDestroy(&session);
  return warnings;
}

TEST(ArithTranscode, EveryFixtureSurvivesArithmeticCoding) {
  struct Route {
    const char* name;
    bool progressive;         // progressive arithmetic file (SOF10)
    uint32_t restartInterval; // MCUs per restart interval in the arithmetic file
  } routes[] = {
      {"sequential", false, 0}, {"progressive", true, 0},           {"restart 1", false, 1},
      {"restart 7", false, 7},  {"progressive restart 3", true, 3},
  };
  size_t judged = 0; // ffmpeg judges the sequential route and, in turn, one other
  for (const std::string& name : testsupport::fixtureNames()) {
    const Route& judgedRoute = routes[1 + judged++ % (std::size(routes) - 1)];
    const std::vector<uint8_t> source = readFixture(name);
    const JpegCoefficients original = testsupport::readCoefficientsOf(source);
    const std::string pixFmt = testsupport::ffmpegPixFmtOf(original);
    ASSERT_FALSE(pixFmt.empty()) << "no ffmpeg layout for " << name;
    const std::vector<uint8_t> sourcePlanes = testsupport::ffmpegRawPlanesOf(source, pixFmt);
    ASSERT_FALSE(sourcePlanes.empty()) << "ffmpeg cannot decode " << name;
    for (const Route& route : routes) {
      SCOPED_TRACE(name + " / " + route.name);
      TranscodeSettings toArith;
      toArith.arithmetic = true;
      toArith.progressive = route.progressive;
      const uint32_t interval = route.restartInterval;
      toArith.adjust = [interval](CompressSession* s) { s->restartInterval = interval; };
      const std::vector<uint8_t> arith = testsupport::transcodeInMemory(source, toArith);
      const JpegCoefficients viaArith = testsupport::readCoefficientsOf(arith);
      EXPECT_TRUE(viaArith.arithmetic);
      EXPECT_EQ(viaArith.progressive, route.progressive);
      EXPECT_EQ(decodingWarnings(arith), 0);
      EXPECT_TRUE(testsupport::sameCoefficients(original, viaArith));

      TranscodeSettings toHuffman;
      toHuffman.optimize = true;
      const std::vector<uint8_t> back = testsupport::transcodeInMemory(arith, toHuffman);
      EXPECT_TRUE(testsupport::sameCoefficients(original, testsupport::readCoefficientsOf(back)));
      if (&route == &routes[0] || &route == &judgedRoute) {
        EXPECT_TRUE(testsupport::ffmpegRawPlanesOf(back, pixFmt) == sourcePlanes);
      }
    }
  }
}

// Finds the DAC segment of a file: offset of its 0xFF and its total size.
std::pair<size_t, size_t> findDac(const std::vector<uint8_t>& jpeg) {
  constexpr size_t kMarkerAndLength = 4; // 0xFF, the code and the length word
  for (const testsupport::Segment& s : testsupport::listSegments(jpeg))
    if (s.marker == kDacCode) return {s.offset, kMarkerAndLength + s.data.size()};
  return {0, 0};
}

// Without a DAC the decoder uses the defaults L = 0, U = 1, Kx = 5, which are
// what the encoder wrote: removing the segment changes nothing.
TEST(ArithTranscode, DefaultConditioningNeedsNoDac) {
  for (const char* name : {"gray_100x75.jpg", "ff420_100x75_q2.jpg"}) {
    const std::vector<uint8_t> source = readFixture(name);
    TranscodeSettings settings;
    settings.arithmetic = true;
    std::vector<uint8_t> arith = testsupport::transcodeInMemory(source, settings);
    const auto [at, size] = findDac(arith);
    ASSERT_NE(size, 0u) << name;
    arith.erase(arith.begin() + static_cast<long>(at), arith.begin() + static_cast<long>(at + size));
    EXPECT_EQ(decodingWarnings(arith), 0) << name;
    EXPECT_TRUE(
        testsupport::sameCoefficients(testsupport::readCoefficientsOf(source), testsupport::readCoefficientsOf(arith)))
        << name;
  }
}

// A DAC with L = U = 2 is written, and the decoder codes with it: the same
// data read with the default conditioning come out different.
TEST(ArithTranscode, DacBoundsTwoTwoAreWrittenAndUsed) {
  const std::vector<uint8_t> source = readFixture("gray_100x75.jpg");
  TranscodeSettings settings;
  settings.arithmetic = true;
  settings.adjust = [](CompressSession* s) {
    s->arithDcL[0] = 2;
    s->arithDcU[0] = 2;
  };
  std::vector<uint8_t> arith = testsupport::transcodeInMemory(source, settings);
  const auto [at, size] = findDac(arith);
  ASSERT_GE(size, 6u);
  EXPECT_EQ(arith[at + 4], 0x00); // DC table 0
  EXPECT_EQ(arith[at + 5], 0x22); // U = 2, L = 2
  EXPECT_EQ(decodingWarnings(arith), 0);
  const JpegCoefficients original = testsupport::readCoefficientsOf(source);
  EXPECT_TRUE(testsupport::sameCoefficients(original, testsupport::readCoefficientsOf(arith)));
  arith[at + 5] = 0x10; // the defaults
  bool differs = decodingWarnings(arith) != 0;
  if (!differs) {
    differs = !testsupport::sameCoefficients(original, testsupport::readCoefficientsOf(arith));
  }
  EXPECT_TRUE(differs);
}

} // namespace
} // namespace codec
