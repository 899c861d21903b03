// SPDX-License-Identifier: MIT
// Compression control: call order, parameter copying, scan scripts and the
// restart interval in MCU rows.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/codec_errors.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_params.h"
#include "support/jpeg_coefficients.h"
#include "support/jpeg_judges.h"
#include "support/jpeg_segments.h"
#include "support/synthetic_jpeg.h"
#include "support/test_files.h"

namespace {

using namespace testsupport;

// The code and text of the fatal error a call raises (0 and "" for none).
std::pair<int, std::string> errorOf(const std::function<void()>& call) {
  // Only CodecError is caught; any other exception goes on to the test framework.
  try {
    call();
  } catch (const testsupport::CodecError& e) {
    return {e.code, e.what()};
  }
  return {0, ""};
}

TEST(CompressControl, CallsOutOfOrderRaiseBadState) {
  testsupport::ThrowingErrorManager errors;
  codec::CompressSession session{};
  session.errorManager = &errors;
  // The session has just been created, so writeMarker and finishCompress come before any
  // compression has started and both must be refused.
  codec::compressCreate(&session, codec::kLibVersion, sizeof(session));
  const uint8_t byte = 0;
  EXPECT_EQ(errorOf([&] { codec::writeMarker(&session, 0xFE, &byte, 1); }),
            std::make_pair(int{codec::kBadState}, std::string("Improper call to JPEG library in state 100")));
  EXPECT_EQ(errorOf([&] { codec::finishCompress(&session); }).first, codec::kBadState);
  codec::compressDestroy(&session);

  // finishCompress a second time: the session is idle again.
  TranscodeSettings settings;
  // The first finishCompress ends the compression. The second must fail with the same state number
  // the fresh session reported.
  settings.afterStart = [](codec::CompressSession* c) {
    codec::finishCompress(c);
    codec::finishCompress(c);
  };
  EXPECT_EQ(errorOf([&] { transcodeInMemory(readFixture("gray_17x17.jpg"), settings); }),
            std::make_pair(int{codec::kBadState}, std::string("Improper call to JPEG library in state 100")));
}

TEST(CompressControl, QuantizationTableFaultsOfTheSource) {
  TranscodeSettings undefinedSlot;
  // Component 1 is pointed at slot 2, which this source never defined.
  undefinedSlot.editSource = [](codec::DecompressSession* d, codec::BlockArray*) { d->components[1].quantTableNo = 2; };
  EXPECT_EQ(errorOf([&] { transcodeInMemory(readFixture("ff420_17x17_q5.jpg"), undefinedSlot); }),
            std::make_pair(int{codec::kNoQuantTable}, std::string("Quantization table 0x02 was not defined")));

  TranscodeSettings redefinedSlot; // a DQT after the scan changed the slot
  // Changes one value of table 1 after the source was read, so the slot no longer holds the values
  // its components were quantized with.
  redefinedSlot.editSource = [](codec::DecompressSession* d, codec::BlockArray*) {
    d->quantTables[1]->quantValues[5]++;
  };
  EXPECT_EQ(errorOf([&] { transcodeInMemory(readFixture("stb420_17x17_q90.jpg"), redefinedSlot); }),
            std::make_pair(int{codec::kMismatchedQuantTable},
                           std::string("Cannot transcode due to multiple use of quantization table 1")));
}

// Scripts for a three-component image.
struct ScriptCase {
  const char* what;
  std::vector<codec::ScanInfo> script;
  int code; // expected message, 0 for none
};

// compsInScan keeps the full length of the list while at most kMaxCompsInScan indexes are stored.
// A too-long list therefore reaches the validator with its true count, as the five-component case
// needs.
codec::ScanInfo scan(std::initializer_list<int> comps, int Ss, int Se, int Ah, int Al) {
  codec::ScanInfo s{};
  s.compsInScan = static_cast<int>(comps.size());
  int i = 0;
  for (int c : comps)
    if (i < codec::kMaxCompsInScan) s.componentIndex[i++] = c;
  s.Ss = Ss;
  s.Se = Se;
  s.Ah = Ah;
  s.Al = Al;
  return s;
}

// Each script either fails with the listed code or, when the code is 0, must transcode without
// changing a coefficient.
TEST(CompressControl, ScanScriptValidation) {
  using codec::ScanInfo;
  const ScanInfo all = scan({0, 1, 2}, 0, 63, 0, 0);
  const ScriptCase cases[] = {
      {"empty script", {}, codec::kBadScanScript},
      {"sequential component twice", {all, scan({1}, 0, 63, 0, 0)}, codec::kBadScanScript},
      {"indexes not ascending", {scan({1, 0, 2}, 0, 63, 0, 0)}, codec::kBadScanScript},
      {"index out of range", {scan({0, 1, 3}, 0, 63, 0, 0)}, codec::kBadScanScript},
      {"five components in a scan", {scan({0, 1, 2, 3, 4}, 0, 63, 0, 0)}, codec::kComponentCount},
      {"sequential with Al", {all, scan({0, 1, 2}, 0, 63, 0, 1)}, codec::kBadProgScript},
      {"AC before DC", {scan({0}, 1, 5, 0, 0)}, codec::kBadProgScript},
      {"DC scan with AC band", {scan({0, 1, 2}, 0, 5, 0, 0)}, codec::kBadProgScript},
      {"AC scan of two components", {scan({0, 1, 2}, 0, 0, 0, 0), scan({0, 1}, 1, 63, 0, 0)}, codec::kBadProgScript},
      {"refinement skips a bit", {scan({0, 1, 2}, 0, 0, 0, 2), scan({0, 1, 2}, 0, 0, 2, 0)}, codec::kBadProgScript},
      {"Al above 10", {scan({0, 1, 2}, 0, 0, 0, 11)}, codec::kBadProgScript},
      {"sequential misses a component", {scan({0, 1}, 0, 63, 0, 0)}, codec::kMissingData},
      {"progressive misses a DC", {scan({0, 1}, 0, 0, 0, 0), scan({0}, 1, 63, 0, 0)}, codec::kMissingData},
      {"sequential per component", {scan({0}, 0, 63, 0, 0), scan({1}, 0, 63, 0, 0), scan({2}, 0, 63, 0, 0)}, 0},
      {"progressive DC first, AC later",
       {scan({0, 1, 2}, 0, 0, 0, 0), scan({2}, 1, 63, 0, 0), scan({0}, 1, 63, 0, 0), scan({1}, 1, 63, 0, 0)},
       0},
  };
  const std::vector<uint8_t> source = readFixture("ff420_227x149_q31.jpg");
  const JpegCoefficients original = readCoefficientsOf(source);
  for (const ScriptCase& c : cases) {
    TranscodeSettings settings;
    // An empty vector's data() may be null, so this one-entry array supplies a non-null pointer
    // with a count of 0. The encoder then validates an empty script instead of seeing no script.
    static const codec::ScanInfo kNoEntries[1] = {}; // a script of length 0 that is still a script
    settings.adjust = [&](codec::CompressSession* s) {
      s->scanScript = c.script.empty() ? kNoEntries : c.script.data();
      s->scriptScanCount = static_cast<int>(c.script.size());
    };
    std::vector<uint8_t> output;
    EXPECT_EQ(errorOf([&] { output = transcodeInMemory(source, settings); }).first, c.code) << c.what;
    // Failing cases end here; a valid case must also have produced output before it is checked.
    if (c.code != 0 || output.empty()) continue;
    // Valid scripts write the same coefficients, and ffmpeg decodes them as the source.
    const JpegCoefficients copy = readCoefficientsOf(output);
    EXPECT_TRUE(sameCoefficients(original, copy)) << c.what;
    // A valid sequential script starts with Se = 63, and a progressive one with a DC-only scan, so
    // Se == 0 decides whether the copy should be progressive.
    EXPECT_EQ(copy.progressive, c.script[0].Se == 0) << c.what;
    const std::vector<uint8_t> planes = ffmpegRawPlanesOf(output, "yuvj420p");
    ASSERT_FALSE(planes.empty()) << c.what;
    EXPECT_TRUE(planes == ffmpegRawPlanes(fixturePath("ff420_227x149_q31.jpg"), "yuvj420p")) << c.what;
  }
}

// The restart interval is restartInRows times MCUs per row. Flat grey with 8x8 MCUs: width 24000
// gives 3000 MCUs per row, and 1 row gives 3000. Width 64000 gives 8000 per row, and 10 rows make
// 80000, which is cut to 65535.
TEST(CompressControl, RestartIntervalInMcuRowsIsCappedAt65535) {
  const struct {
    uint16_t width;
    int rows;
    int interval;
  } cases[] = {{24000, 1, 3000}, {64000, 10, 65535}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> source = flatGrayJpeg(c.width, 8);
    TranscodeSettings settings;
    settings.adjust = [&](codec::CompressSession* s) { s->restartInRows = c.rows; };
    const std::vector<uint8_t> output = transcodeInMemory(source, settings);
    // -1 is kept when the output has no DRI segment.
    int dri = -1;
    for (const Segment& s : listSegments(output))
      if (s.marker == 0xDD) dri = (s.data.at(0) << 8) | s.data.at(1);
    EXPECT_EQ(dri, c.interval) << c.width;
    EXPECT_TRUE(sameCoefficients(readCoefficientsOf(source), readCoefficientsOf(output)));
  }
}

} // namespace
