// SPDX-License-Identifier: MIT
// Every fixture written again from its coefficients with each coding: our
// decoder must read back the same coefficients, and the outside judges
// (ffmpeg, stb_image) must decode the output exactly as they decode the source.
#include <cctype>
#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "support/jpeg_coefficients.h"
#include "support/jpeg_judges.h"
#include "support/jpeg_segments.h"
#include "support/test_files.h"

namespace {

using namespace testsupport;

enum class Coding { Standard, Optimized, Progressive };

const char* codingName(Coding c) {
  switch (c) {
    case Coding::Standard: return "standard";
    case Coding::Optimized: return "optimized";
    case Coding::Progressive: return "progressive";
  }
  return "?";
}

TranscodeSettings settingsFor(Coding c) {
  TranscodeSettings s;
  s.optimize = c == Coding::Optimized;
  s.progressive = c == Coding::Progressive;
  return s;
}

// ffmpeg's planes of a source fixture, decoded once per test program.
const std::vector<uint8_t>& sourcePlanes(const std::string& name, const std::string& pixFmt) {
  static std::map<std::string, std::vector<uint8_t>> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, ffmpegRawPlanes(fixturePath(name), pixFmt)).first;
  return it->second;
}

class RoundTrip : public ::testing::TestWithParam<std::tuple<std::string, Coding>> {};

TEST_P(RoundTrip, SameCoefficientsAndSameDecodeByOutsideJudges) {
  const auto& [name, coding] = GetParam();
  const std::vector<uint8_t> source = readFixture(name);
  const JpegCoefficients original = readCoefficientsOf(source);
  const std::vector<uint8_t> output = transcodeInMemory(source, settingsFor(coding));
  const JpegCoefficients copy = readCoefficientsOf(output);
  EXPECT_TRUE(sameCoefficients(original, copy));
  EXPECT_EQ(copy.progressive, coding == Coding::Progressive);
  EXPECT_EQ(copy.baseline, coding != Coding::Progressive); // fixtures: 8-bit data and tables

  const std::string pixFmt = ffmpegPixFmtOf(original);
  ASSERT_FALSE(pixFmt.empty()) << "no ffmpeg layout for " << name;
  const std::vector<uint8_t>& expected = sourcePlanes(name, pixFmt);
  ASSERT_FALSE(expected.empty()) << "ffmpeg cannot decode " << name;
  EXPECT_TRUE(ffmpegRawPlanesOf(output, pixFmt) == expected) << "ffmpeg decodes the output differently";

  const StbImage stbSource = stbDecode(source);
  const StbImage stbOutput = stbDecode(output);
  ASSERT_FALSE(stbSource.pixels.empty());
  EXPECT_EQ(stbOutput.width, stbSource.width);
  EXPECT_EQ(stbOutput.height, stbSource.height);
  EXPECT_TRUE(stbOutput.pixels == stbSource.pixels) << "stb_image decodes the output differently";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTrip,
                         ::testing::Combine(::testing::ValuesIn(fixtureNames()),
                                            ::testing::Values(Coding::Standard, Coding::Optimized,
                                                              Coding::Progressive)),
                         [](const auto& info) {
                           std::string name = std::get<0>(info.param);
                           name = name.substr(0, name.size() - 4) + "_" + codingName(std::get<1>(info.param));
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Tables computed from the image never code it in more bytes than the standard tables.
TEST(OptimizedTables, NeverLargerThanStandardTables) {
  for (const std::string& name : fixtureNames()) {
    const std::vector<uint8_t> source = readFixture(name);
    const size_t standard = transcodeInMemory(source, settingsFor(Coding::Standard)).size();
    const size_t optimized = transcodeInMemory(source, settingsFor(Coding::Optimized)).size();
    EXPECT_LE(optimized, standard) << name;
  }
}

// The progressive output read by our progressive decoder equals the baseline source.
TEST(ProgressiveOutput, HasTheScansOfTheStandardProgression) {
  const std::vector<uint8_t> source = readFixture("ff420_100x75_q2.jpg");
  const std::vector<uint8_t> output = transcodeInMemory(source, settingsFor(Coding::Progressive));
  int sos = 0, sof2 = 0;
  for (int code : markerCodes(output)) {
    sos += code == 0xDA;
    sof2 += code == 0xC2;
  }
  EXPECT_EQ(sof2, 1);
  EXPECT_EQ(sos, 10);
  EXPECT_TRUE(sameCoefficients(readCoefficientsOf(source), readCoefficientsOf(output)));
}

} // namespace

namespace {

// Arithmetic coding (T.81 Annex D): no outside judge here decodes it, so the
// proof is our decoder reading back every coefficient, sequential and progressive.
TEST(ArithmeticOutput, EveryFixtureKeepsItsCoefficients) {
  for (const std::string& name : fixtureNames()) {
    const std::vector<uint8_t> source = readFixture(name);
    const JpegCoefficients original = readCoefficientsOf(source);
    for (bool progressive : {false, true}) {
      TranscodeSettings settings;
      settings.arithmetic = true;
      settings.progressive = progressive;
      const std::vector<uint8_t> output = transcodeInMemory(source, settings);
      const JpegCoefficients copy = readCoefficientsOf(output);
      EXPECT_TRUE(copy.arithmetic) << name;
      EXPECT_EQ(copy.progressive, progressive) << name;
      EXPECT_TRUE(sameCoefficients(original, copy)) << name << (progressive ? " progressive" : "");
      int dac = 0, dht = 0;
      for (int code : markerCodes(output)) {
        dac += code == 0xCC;
        dht += code == 0xC4;
      }
      EXPECT_EQ(dht, 0) << name;
      // One DAC per scan, none for the DC refinement scan, which uses no table.
      const int progressiveDacs = original.components.size() == 3 ? 9 : 5;
      EXPECT_EQ(dac, progressive ? progressiveDacs : 1) << name;
    }
  }
}

} // namespace
