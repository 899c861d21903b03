// SPDX-License-Identifier: MIT
// Header reading: frame geometry, block sizes, tables, colour-space guesses,
// tables-only streams and the files of tests/data.
#include <gtest/gtest.h>

#include <cstdio>

#include "codec/common/messages.h"
#include "decoder_streams.h"
#include "support/decoder_harness.h"
#include "support/test_files.h"

namespace testsupport {
namespace {

using namespace codec;

// A 17x9 one-component baseline stream: 3x2 blocks (ceil(17/8) by ceil(9/8)), two iMCU rows, an
// 8x8 zig-zag, and the decoder's default output settings as readHeader leaves them.
TEST(ReadHeader, GrayBaselineGeometryAndDefaults) {
  TestDecoder d(grayStream(17, 9));
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  EXPECT_EQ(d->state, kDStateReady);
  EXPECT_EQ(d->imageWidth, 17u);
  EXPECT_EQ(d->imageHeight, 9u);
  EXPECT_EQ(d->componentCount, 1);
  EXPECT_EQ(d->blockSize, 8);
  EXPECT_EQ(d->naturalOrder, jpegNaturalOrder);
  EXPECT_EQ(d->limSe, 63);
  EXPECT_EQ(d->totalIMCURows, 2u);
  EXPECT_EQ(d->components[0].widthInBlocks, 3u);
  EXPECT_EQ(d->components[0].heightInBlocks, 2u);
  EXPECT_EQ(d->components[0].downsampledWidth, 17u);
  EXPECT_EQ(d->jpegColorSpace, Grayscale);
  EXPECT_EQ(d->outColorSpace, Grayscale);
  EXPECT_EQ(d->scaleNum, 8u);
  EXPECT_EQ(d->scaleDenom, 8u);
  EXPECT_EQ(d->outputGamma, 1.0);
  EXPECT_TRUE(d->fancyUpsampling);
  EXPECT_TRUE(d->blockSmoothing);
  EXPECT_TRUE(d->twoPassQuantize);
  EXPECT_EQ(d->ditherMode, 2);
  EXPECT_EQ(d->desiredColors, 256);
  EXPECT_EQ(d->inputScanNumber, 1);
  EXPECT_TRUE(d->isBaseline);
  // A single baseline scan, and the input is not complete because only the header has been read.
  EXPECT_FALSE(queryMultipleScans(d.get()));
  EXPECT_FALSE(queryInputComplete(d.get()));
  EXPECT_EQ(d.errors.numWarnings, 0);
  EXPECT_EQ(consumeInput(d.get()), kReachedSos); // state 202 reads nothing
}

// Sizes in the names of the fixtures made by ffmpeg and stb_image_write.
// ffmpeg writes its 4:2:2 and 4:4:4 files with every vertical factor doubled.
TEST(ReadHeader, FixturesFromOtherEncoders) {
  struct Fixture {
    const char* file;
    uint32_t width, height;
    int maxH, maxV;
  };
  // ff422 at 2x2 and ff444 at 1x2 show the doubled vertical factors; the stb files keep theirs as
  // written.
  const Fixture fixtures[] = {
      {"ff420_100x75_q2.jpg", 100, 75, 2, 2}, {"ff422_33x7_q4.jpg", 33, 7, 2, 2},
      {"ff444_17x17_q2.jpg", 17, 17, 1, 2},   {"stb420_17x17_q90.jpg", 17, 17, 2, 2},
      {"stb444_33x7_q95.jpg", 33, 7, 1, 1},   {"ff420_1x1_q3.jpg", 1, 1, 2, 2},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.file);
    Bytes bytes = readFixture(f.file);
    ASSERT_FALSE(bytes.empty());
    TestDecoder d(bytes);
    ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
    EXPECT_EQ(d->imageWidth, f.width);
    EXPECT_EQ(d->imageHeight, f.height);
    EXPECT_EQ(d->componentCount, 3);
    EXPECT_EQ(d->maxHSampling, f.maxH);
    EXPECT_EQ(d->maxVSampling, f.maxV);
    EXPECT_EQ(d->jpegColorSpace, YCbCr);
    EXPECT_EQ(d.errors.numWarnings, 0);
    // Each component's table number points at a quantization table that was actually read.
    for (int ci = 0; ci < 3; ++ci) EXPECT_NE(d->quantTables[d->components[ci].quantTableNo], nullptr);
  }
}

// With 8-line iMCU rows, 65500 lines give ceil(65500/8) = 8188 rows.
TEST(ReadHeader, LargestImageSizeIsAccepted) {
  TestDecoder d(headerOnly(kTestSOF0, 8, 65500, 65500, {{1, 1, 1, 0}}, {{1, 0, 0}}));
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  EXPECT_EQ(d->totalIMCURows, 8188u);
}

// The header read records precision 12 without refusing it.
TEST(ReadHeader, TwelveBitPrecisionPassesHere) {
  TestDecoder d(headerOnly(kTestSOF1, 12, 8, 8, {{1, 1, 1, 0}}, {{1, 0, 0}}));
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  EXPECT_EQ(d->dataPrecision, 12);
}

// For a sequential frame, the first scan's Se picks the block size: 0 gives 1, 3 gives 2, 15 gives
// 4, 48 gives 7 and 63 gives 8. Se 80 and 255 select 9 and 16, but limSe stays 63 with the 8x8
// order, and scaleNum follows the block size.
TEST(ReadHeader, BlockSizeFromSeOfASequentialFrame) {
  struct Case {
    int se, blockSize, limSe;
    const int* order;
  };
  const Case cases[] = {
      {0, 1, 0, jpegNaturalOrder},     {3, 2, 3, jpegNaturalOrder2},  {15, 4, 15, jpegNaturalOrder4},
      {48, 7, 48, jpegNaturalOrder7},  {63, 8, 63, jpegNaturalOrder}, {80, 9, 63, jpegNaturalOrder},
      {255, 16, 63, jpegNaturalOrder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.se);
    TestDecoder d(headerOnly(kTestSOF1, 8, 20, 12, {{1, 1, 1, 0}}, {{1, 0, 0}}, 0, c.se));
    ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
    EXPECT_EQ(d->blockSize, c.blockSize);
    EXPECT_EQ(d->limSe, c.limSe);
    EXPECT_EQ(d->naturalOrder, c.order);
    EXPECT_EQ(d->scaleNum, static_cast<uint32_t>(c.blockSize));
    // Se 48, block size 7: ceil(20/7) = 3 blocks.
    EXPECT_EQ(d->components[0].widthInBlocks, static_cast<uint32_t>((20 + c.blockSize - 1) / c.blockSize));
    EXPECT_EQ(d->components[0].dctHScaledSize, c.blockSize);
  }
}

TEST(ReadHeader, BaselineAndProgressiveScansKeepBlockSize8) {
  // The Se of a baseline scan or of a real first progressive scan says nothing about block size.
  TestDecoder baseline(headerOnly(kTestSOF0, 8, 8, 8, {{1, 1, 1, 0}}, {{1, 0, 0}}, 0, 15));
  ASSERT_EQ(readHeader(baseline.get(), true), kHeaderOk);
  EXPECT_EQ(baseline->blockSize, 8);
  TestDecoder progressive(headerOnly(kTestSOF2, 8, 8, 8, {{1, 1, 1, 0}}, {{1, 0, 0}}, 0, 0));
  ASSERT_EQ(readHeader(progressive.get(), true), kHeaderOk);
  EXPECT_EQ(progressive->blockSize, 8);
  // Only the progressive frame reports multiple scans.
  EXPECT_TRUE(queryMultipleScans(progressive.get()));
}

TEST(ReadHeader, PseudoScanOfAProgressiveFrame) {
  // A pseudo SOS (no components) gives the block size by its Se and is not a scan.
  Bytes stream = startOfStream()
                     .sof(kTestSOF2, 8, 8, 8, {{1, 1, 1, 0}})
                     .sos({}, 0, 15)
                     .flatHuffmanTables()
                     .sos({{1, 0, 0}}, 0, 0)
                     .bytes();
  TestDecoder d(stream);
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  // The pseudo SOS's Se of 15 gives block size 4; the real SOS after the tables is scan 1 with one
  // component, and the reader has left the headers.
  EXPECT_EQ(d->blockSize, 4);
  EXPECT_EQ(d->inputScanNumber, 1);
  EXPECT_EQ(d->compsInScan, 1);
  EXPECT_EQ(d->inputController->inHeaders, 0);
}

// Three components all declaring id 1 are renumbered 1, 2, 3 in frame order, and the three SOS
// references to id 1 bind to them in turn.
TEST(ReadHeader, RepeatedComponentIdsAreMadeUnique) {
  TestDecoder d(
      headerOnly(kTestSOF0, 8, 8, 8, {{1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}));
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  for (int ci = 0; ci < 3; ++ci) {
    EXPECT_EQ(d->components[ci].componentId, ci + 1);
    EXPECT_EQ(d->curCompInfo[ci], &d->components[ci]);
  }
}

TEST(ReadHeader, QuantizationTables) {
  std::vector<int> nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<int> wide(64);
  for (int i = 0; i < 64; ++i) wide[static_cast<size_t>(i)] = 300 + i;
  // The second DQT passes true so that values from 300 to 363, which are above 255, can be stored.
  Bytes stream = JpegBuilder()
                     .soi()
                     .dqt(0, nine)
                     .dqt(1, wide, true)
                     .sof(kTestSOF0, 8, 8, 8, {{1, 1, 1, 0}})
                     .flatHuffmanTables()
                     .sos({{1, 0, 0}})
                     .bytes();
  TestDecoder d(stream);
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  // quantValues is indexed by natural position, so the k-th value read lands at the k-th zig-zag
  // position; the 3x3 list is that order for nine values.
  const uint16_t* small = d->quantTables[0]->quantValues;
  const int positions3x3[9] = {0, 1, 8, 16, 9, 2, 10, 17, 18};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(small[positions3x3[k]], k + 1);
  int ones = 0;
  for (int i = 0; i < 64; ++i) ones += small[i] == 1;
  EXPECT_EQ(ones, 64 - 8); // every entry outside the 3x3 block, plus the value 1 at position 0
  const uint16_t* big = d->quantTables[1]->quantValues;
  for (int k = 0; k < 64; ++k) EXPECT_EQ(big[jpegNaturalOrder[k]], 300 + k);
  EXPECT_EQ(d.count(kTraceQuantVals), 16); // eight lines per table at trace level 2
}

// A DHT for AC table 3 with two codes of length 2 and one of length 3; codeCounts is indexed by
// code length, and the third symbol is 9.
TEST(ReadHeader, HuffmanTablesAndConditioning) {
  std::array<int, 16> counts{};
  counts[1] = 2;
  counts[2] = 1;
  Bytes stream = startOfStream()
                     .dht(1, 3, counts, {7, 8, 9})
                     .dac({{1, 0x52}, {17, 9}})
                     .dri(12)
                     .sof(kTestSOF9, 8, 8, 8, {{1, 1, 1, 0}})
                     .sos({{1, 0, 0}})
                     .bytes();
  TestDecoder d(stream);
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  HuffTable* table = d->acHuffTables[3];
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->codeCounts[2], 2);
  EXPECT_EQ(table->codeCounts[3], 1);
  EXPECT_EQ(table->symbols[2], 9);
  EXPECT_FALSE(table->sentTable);
  // The DAC entry 1 with 0x52 gives DC table 1 an L of 2 and a U of 5; entry 17 with 9 gives AC
  // table 1 a K of 9.
  EXPECT_EQ(d->arithDcL[1], 2);
  EXPECT_EQ(d->arithDcU[1], 5);
  EXPECT_EQ(d->arithAcK[1], 9);
  EXPECT_EQ(d->arithDcU[0], 1); // SOI defaults elsewhere
  EXPECT_EQ(d->arithAcK[0], 5);
  EXPECT_EQ(d->restartInterval, 12u);
  // An SOF9 frame is arithmetic-coded and never baseline.
  EXPECT_TRUE(d->arithCode);
  EXPECT_FALSE(d->isBaseline);
}

// Recognised ids take precedence over an Adobe transform, as the first case and the C M Y K case
// show. Otherwise JFIF or the Adobe transform decides. An unlisted transform warns with its value
// and falls back to YCbCr for three components or YCCK for four, and two components stay Unknown.
TEST(ReadHeader, ColourSpaceGuesses) {
  struct Case {
    const char* name;
    std::vector<int> ids;
    int jfif;  // JFIF APP0 present
    int adobe; // Adobe transform, or -1 for none
    ColorSpace expected;
    int warnings;
  };
  const Case cases[] = {
      {"ids 1 2 3 beat Adobe 0", {1, 2, 3}, 0, 0, YCbCr, 0},
      {"ids 1 0x22 0x23", {1, 0x22, 0x23}, 0, -1, YCbCr2, 0},
      {"ids R G B", {'R', 'G', 'B'}, 0, -1, RGB, 0},
      {"ids r g b", {'r', 'g', 'b'}, 0, -1, RGB2, 0},
      {"JFIF", {0, 1, 2}, 1, -1, YCbCr, 0},
      {"Adobe 0", {0, 1, 2}, 0, 0, RGB, 0},
      {"Adobe 1", {0, 1, 2}, 0, 1, YCbCr, 0},
      {"Adobe 7", {0, 1, 2}, 0, 7, YCbCr, 1},
      {"nothing known", {0, 1, 2}, 0, -1, YCbCr, 0},
      {"ids 1 2 3 4", {1, 2, 3, 4}, 0, -1, YCCK, 0},
      {"ids C M Y K", {'C', 'M', 'Y', 'K'}, 0, 2, CMYK, 0},
      {"four with Adobe 2", {5, 6, 7, 8}, 0, 2, YCCK, 0},
      {"four with Adobe 3", {5, 6, 7, 8}, 0, 3, YCCK, 1},
      {"four with Adobe 0", {5, 6, 7, 8}, 0, 0, CMYK, 0},
      {"four, nothing known", {5, 6, 7, 8}, 0, -1, CMYK, 0},
      {"two components", {1, 2}, 0, -1, Unknown, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JpegBuilder b = startOfStream();
    if (c.jfif) b.jfif();
    if (c.adobe >= 0) b.adobe(c.adobe);
    std::vector<FrameComponent> comps;
    for (int id : c.ids) comps.push_back({id, 1, 1, 0});
    // The SOS names only the first component, which is all the header read needs.
    TestDecoder d(b.sof(kTestSOF1, 8, 8, 8, comps).flatHuffmanTables().sos({{c.ids[0], 0, 0}}).bytes());
    ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
    EXPECT_EQ(d->jpegColorSpace, c.expected);
    EXPECT_EQ(d.errors.numWarnings, c.warnings);
    if (c.warnings) {
      EXPECT_EQ(d.find(kWarnAdobeTransform)->parms[0], c.adobe);
    }
  }
}

// Ids 0 1 2 match no known pattern, so a single level-1 trace lists them and YCbCr is assumed,
// which makes the default output RGB.
TEST(ReadHeader, UnknownIdsAreTracedOnce) {
  TestDecoder d(headerOnly(kTestSOF0, 8, 8, 8, {{0, 1, 1, 0}, {1, 1, 1, 0}, {2, 1, 1, 0}}, {{0, 0, 0}}));
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  ASSERT_EQ(d.count(kTraceUnknownIds), 1);
  EXPECT_EQ(d.find(kTraceUnknownIds)->text, "Unrecognized component IDs 0 1 2, assuming YCbCr");
  EXPECT_EQ(d.find(kTraceUnknownIds)->level, 1);
  EXPECT_EQ(d->outColorSpace, RGB);
}

// A stream of tables without a frame returns kHeaderTablesOnly when no image is required, leaves
// the session at its start state and keeps the tables; when an image is required, it is fatal with
// kNoImage.
TEST(ReadHeader, TablesOnlyStreamKeepsItsTables) {
  Bytes tables = startOfStream().flatHuffmanTables().eoi().bytes();
  TestDecoder d(tables);
  EXPECT_EQ(readHeader(d.get(), false), kHeaderTablesOnly);
  EXPECT_EQ(d->state, kDStateStart);
  ASSERT_NE(d->quantTables[0], nullptr);
  ASSERT_NE(d->dcHuffTables[0], nullptr);

  // The next datastream of the session may rely on them.
  Bytes image = JpegBuilder().soi().sof(kTestSOF0, 8, 8, 8, {{1, 1, 1, 0}}).sos({{1, 0, 0}}).bytes();
  // A new source on the same session, whose image has no DQT or DHT of its own and reuses the flat
  // tables read earlier.
  memorySource(d.get(), image.data(), image.size());
  EXPECT_EQ(readHeader(d.get(), true), kHeaderOk);
  EXPECT_EQ(d->quantTables[0]->quantValues[5], 1);

  TestDecoder strict(tables);
  EXPECT_EQ(fatalCode([&] { readHeader(strict.get(), true); }), kNoImage);
}

// The 0xF8 segment built with 0x0D and 2 sets colorTransform to 1. A different first byte makes it
// an unknown marker, a second argument of 3 gives kConversionNotSupported, a segment one byte
// short gives kBadLength, and a one-component frame gives kConversionNotSupported.
TEST(ReadHeader, ColourTransformMarker) {
  auto lse = [](int id, int greenId) {
    return Bytes{static_cast<uint8_t>(id),
                 0x00,
                 0xFF,
                 3,
                 static_cast<uint8_t>(greenId),
                 1,
                 3,
                 0x80,
                 0,
                 0,
                 0,
                 0,
                 0,
                 0,
                 1,
                 0,
                 0,
                 0,
                 0,
                 1,
                 0,
                 0};
  };
  auto stream = [&](const Bytes& segment) {
    return startOfStream()
        .sof(kTestSOF1, 8, 8, 8, {{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}})
        .segment(0xF8, segment)
        .flatHuffmanTables()
        .sos({{1, 0, 0}})
        .bytes();
  };
  TestDecoder good(stream(lse(0x0D, 2)));
  ASSERT_EQ(readHeader(good.get(), true), kHeaderOk);
  EXPECT_EQ(good->colorTransform, 1);

  TestDecoder otherId(stream(lse(0x01, 2)));
  EXPECT_EQ(fatalCode([&] { readHeader(otherId.get(), true); }), kUnknownMarker);
  // The fatal message carries the marker code.
  EXPECT_EQ(otherId.errors.msgParm.i[0], 0xF8);
  TestDecoder otherForm(stream(lse(0x0D, 3)));
  EXPECT_EQ(fatalCode([&] { readHeader(otherForm.get(), true); }), kConversionNotSupported);
  Bytes shortSegment = lse(0x0D, 2);
  shortSegment.pop_back();
  TestDecoder badLength(stream(shortSegment));
  EXPECT_EQ(fatalCode([&] { readHeader(badLength.get(), true); }), kBadLength);
  TestDecoder gray(startOfStream().sof(kTestSOF1, 8, 8, 8, {{1, 1, 1, 0}}).segment(0xF8, lse(0x0D, 2)).bytes());
  EXPECT_EQ(fatalCode([&] { readHeader(gray.get(), true); }), kConversionNotSupported);
}

// coreOutputDimensions scales 17x9 by num/denom, rounding up, and sets the DCT scaled size to 8 *
// num / denom. For example, 3/8 gives ceil(51/8) = 7 by ceil(27/8) = 4 with size 3, and 1/2 gives
// 9x5 with size 4.
TEST(ReadHeader, CoreOutputDimensions) {
  struct Case {
    uint32_t num, denom, width, height;
    int scaled;
  };
  const Case cases[] = {{8, 8, 17, 9, 8}, {1, 8, 3, 2, 1}, {2, 1, 34, 18, 16}, {3, 8, 7, 4, 3}, {1, 2, 9, 5, 4}};
  for (const Case& c : cases) {
    TestDecoder d(grayStream(17, 9));
    ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
    // Scaling is set after readHeader, which resets scaleNum and scaleDenom to 8/8.
    d->scaleNum = c.num;
    d->scaleDenom = c.denom;
    coreOutputDimensions(d.get());
    EXPECT_EQ(d->outputWidth, c.width) << c.num << "/" << c.denom;
    EXPECT_EQ(d->outputHeight, c.height) << c.num << "/" << c.denom;
    EXPECT_EQ(d->minDctHScaled, c.scaled);
    EXPECT_EQ(d->components[0].dctVScaledSize, c.scaled);
  }
}

} // namespace
} // namespace testsupport
