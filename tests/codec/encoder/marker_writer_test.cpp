// SPDX-License-Identifier: MIT
// The segments of written files: order, table definitions, frame type,
// application headers and caller markers.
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
#include "support/test_files.h"

namespace {

using namespace testsupport;

// Segment codes up to the first SOS, and the table ids of the DQT/DHT segments.
struct Header {
  // The second byte of each marker, for every segment up to and including the first SOS.
  std::vector<int> codes;
  // The first payload byte of each DQT and DHT. For DQT this is precision times 16 plus table id,
  // and for DHT it is class times 16 plus table id.
  std::vector<int> tableIds;
};

Header headerOf(const std::vector<uint8_t>& jpeg) {
  Header h;
  for (const Segment& s : listSegments(jpeg)) {
    h.codes.push_back(s.marker);
    if (s.marker == 0xDB || s.marker == 0xC4) h.tableIds.push_back(s.data.at(0));
    // Parsing stops after SOS, so markers in the scan data and EOI are not counted.
    if (s.marker == 0xDA) break;
  }
  return h;
}

TEST(MarkerWriter, SegmentOrderOfStandardTables) {
  const struct {
    const char* fixture;
    std::vector<int> codes;
    std::vector<int> tableIds;
  } cases[] = {
      {"stb420_100x75_q50.jpg",
       {0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA},
       {0x00, 0x01, 0x00, 0x10, 0x01, 0x11}},
      {"gray_17x17.jpg", {0xD8, 0xE0, 0xDB, 0xC0, 0xC4, 0xC4, 0xDA}, {0x00, 0x00, 0x10}},
      // One quantization table for all three components: one DQT.
      {"ff420_100x75_q2.jpg", {0xD8, 0xE0, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}, {0x00, 0x00, 0x10, 0x01, 0x11}},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> output = transcodeInMemory(readFixture(c.fixture));
    const Header h = headerOf(output);
    EXPECT_EQ(h.codes, c.codes) << c.fixture;
    EXPECT_EQ(h.tableIds, c.tableIds) << c.fixture;
    // EOI must end the file.
    EXPECT_EQ(markerCodes(output).back(), 0xD9) << c.fixture;
  }
}

TEST(MarkerWriter, JfifHeaderCarriesTheSourceVersionAndDensity) {
  const std::vector<uint8_t> source = readFixture("stb420_100x75_q50.jpg");
  TranscodeSettings settings;
  // The source's JFIF fields are overwritten before transcoding, and the APP0 written must carry
  // these values rather than defaults.
  settings.editSource = [](codec::DecompressSession* d, codec::BlockArray*) {
    d->sawJfifMarker = true;
    d->jfifMajor = 1;
    d->jfifMinor = 2;
    d->densityUnit = 1;
    d->xDensity = 300;
    d->yDensity = 72;
  };
  const Segment app0 = listSegments(transcodeInMemory(source, settings)).at(1);
  ASSERT_EQ(app0.marker, 0xE0);
  // The payload is "JFIF" and a zero, then version 1.2 and units 1. Next come X density 300 as the
  // bytes 1 and 44, Y density 72, and a 0x0 thumbnail.
  const std::vector<uint8_t> want = {'J', 'F', 'I', 'F', 0, 1, 2, 1, 300 >> 8, 300 & 0xFF, 0, 72, 0, 0};
  EXPECT_EQ(app0.data, want);
}

TEST(MarkerWriter, RgbGetsAdobeMarkerWithTransformZeroAndNoJfif) {
  TranscodeSettings settings;
  settings.adjust = [](codec::CompressSession* c) { codec::setColorSpace(c, codec::RGB); };
  const std::vector<Segment> segments = listSegments(transcodeInMemory(readFixture("ff444_17x17_q2.jpg"), settings));
  ASSERT_EQ(segments.at(1).marker, 0xEE);
  // The payload is "Adobe", then version 100 as two bytes, two zero flag words, and transform 0
  // for RGB data.
  const std::vector<uint8_t> want = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0};
  EXPECT_EQ(segments[1].data, want);
  // No JFIF APP0 follows the Adobe segment.
  EXPECT_NE(segments.at(2).marker, 0xE0);
}

// Message 77 reaches the error manager's output at the default trace level.
std::vector<int> outputCodes;
// Every message output during the transcode appends its code, so the test can check that exactly
// one caution appears.
void recordOutput(codec::SessionCommon* session) { outputCodes.push_back(session->errorManager->msgCode); }

TEST(MarkerWriter, SixteenBitTableGivesSof1AndCaution) {
  TranscodeSettings settings;
  settings.editSource = [](codec::DecompressSession* d, codec::BlockArray*) {
    d->quantTables[0]->quantValues[63] = 256;           // last zig-zag position
    d->components[0].quantTable->quantValues[63] = 256; // luma alone uses slot 0
  };
  settings.adjust = [](codec::CompressSession* c) { c->errorManager->outputMessage = recordOutput; };
  // outputCodes is global, so it is cleared before each transcode.
  outputCodes.clear();
  const std::vector<uint8_t> output = transcodeInMemory(readFixture("stb420_100x75_q50.jpg"), settings);
  EXPECT_EQ(outputCodes, std::vector<int>{codec::kCaution16BitTables});
  const std::vector<Segment> segments = listSegments(output);
  ASSERT_EQ(segments.at(2).marker, 0xDB);
  // A segment's length counts its two length bytes. Here 2 + 1 + 64 × 2 = 131 holds 16-bit
  // entries, and the precision nibble 1 gives 0x10.
  EXPECT_EQ(segments[2].data.size() + 2, 131u); // 16-bit DQT length
  EXPECT_EQ(segments[2].data[0], 0x10);
  EXPECT_EQ(segments.at(3).marker, 0xDB);
  // The chroma table has 8-bit entries: 2 + 1 + 64 = 67.
  EXPECT_EQ(segments[3].data.size() + 2, 67u); // the chroma table stays 8-bit
  // A 16-bit table rules out baseline, so the frame is SOF1.
  EXPECT_EQ(segments.at(4).marker, 0xC1);
  const JpegCoefficients copy = readCoefficientsOf(output);
  EXPECT_EQ(copy.components[0].quant[63], 256);
  EXPECT_FALSE(copy.baseline);

  // Arithmetic coding is never baseline: SOF9 and no caution.
  settings.arithmetic = true;
  outputCodes.clear();
  const std::vector<uint8_t> arithmetic = transcodeInMemory(readFixture("stb420_100x75_q50.jpg"), settings);
  EXPECT_TRUE(outputCodes.empty());
  // Segment 4 is SOF9 here, and the 16-bit value still survives the round trip.
  EXPECT_EQ(listSegments(arithmetic).at(4).marker, 0xC9);
  EXPECT_EQ(readCoefficientsOf(arithmetic).components[0].quant[63], 256);
}

TEST(MarkerWriter, CallerMarkersFollowTheFileHeader) {
  const std::string comment = "written by a test";
  TranscodeSettings settings;
  settings.afterStart = [&](codec::CompressSession* c) {
    // Markers written after start land right after APP0 and before the first DQT.
    codec::writeMarker(c, 0xFE, reinterpret_cast<const uint8_t*>(comment.data()), comment.size());
    std::vector<uint8_t> big(65533, 0x5A);
    // 65533 payload bytes plus 2 length bytes give 65535, the largest value a 16-bit length field
    // holds.
    codec::writeMarker(c, 0xE3, big.data(), big.size());
  };
  const std::vector<uint8_t> output = transcodeInMemory(readFixture("gray_17x17.jpg"), settings);
  const std::vector<Segment> segments = listSegments(output);
  ASSERT_EQ(segments.at(2).marker, 0xFE);
  EXPECT_EQ(std::string(segments[2].data.begin(), segments[2].data.end()), comment);
  ASSERT_EQ(segments.at(3).marker, 0xE3);
  // offset points at the 0xFF of the marker, so offset + 2 and + 3 are the two length bytes.
  EXPECT_EQ(output[segments[3].offset + 2], 0xFF); // length 65,535
  EXPECT_EQ(output[segments[3].offset + 3], 0xFF);
  EXPECT_EQ(segments.at(4).marker, 0xDB);

  settings.afterStart = [](codec::CompressSession* c) {
    // One more byte would need length 65536, which does not fit in 16 bits, so the transcode fails
    // with kBadLength.
    std::vector<uint8_t> tooBig(65534, 0);
    codec::writeMarker(c, 0xE3, tooBig.data(), tooBig.size());
  };
  EXPECT_EQ(fatalCode([&] { transcodeInMemory(readFixture("gray_17x17.jpg"), settings); }), codec::kBadLength);
}

TEST(MarkerWriter, RestartIntervalGivesDriAndCyclingRstMarkers) {
  // The 100 x 75 image at 4:2:0 has 16 x 16 MCUs: 7 across and 5 down, 35 in all.
  const std::vector<uint8_t> source = readFixture("ff420_100x75_q2.jpg"); // 7 x 5 MCUs
  for (bool optimize : {false, true}) {
    TranscodeSettings settings;
    settings.optimize = optimize;
    settings.adjust = [](codec::CompressSession* c) { c->restartInterval = 2; };
    const std::vector<uint8_t> output = transcodeInMemory(source, settings);
    std::vector<int> rst;
    int dri = -1;
    for (const Segment& s : listSegments(output)) {
      if (s.marker >= 0xD0 && s.marker <= 0xD7) rst.push_back(s.marker - 0xD0);
      // The DRI payload is the interval as a big-endian 16-bit value.
      if (s.marker == 0xDD) dri = (s.data.at(0) << 8) | s.data.at(1);
    }
    EXPECT_EQ(dri, 2);
    // Markers follow every second MCU but not the last MCU, 35, so there are 17 of them.
    ASSERT_EQ(rst.size(), 17u); // after MCUs 2, 4, ..., 34
    // RST numbers cycle through 0..7, so the ninth marker is RST0 again.
    for (size_t i = 0; i < rst.size(); i++) EXPECT_EQ(rst[i], static_cast<int>(i % 8));
    EXPECT_TRUE(sameCoefficients(readCoefficientsOf(source), readCoefficientsOf(output)));
    // DC prediction restarts at every interval: an outside decoder agrees.
    const std::vector<uint8_t> planes = ffmpegRawPlanesOf(output, "yuvj420p");
    ASSERT_FALSE(planes.empty());
    // The pixels must match the fixture's decode exactly, not just within a tolerance.
    EXPECT_TRUE(planes == ffmpegRawPlanes(fixturePath("ff420_100x75_q2.jpg"), "yuvj420p"));
  }
}

} // namespace
