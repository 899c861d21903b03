// SPDX-License-Identifier: MIT
// Hand-built streams: restart handling, data cut short by markers, bad codes,
// table checks, scan parameter checks, coefficient limits.
#include <gtest/gtest.h>

#include <algorithm>

#include "codec/common/messages.h"
#include "support/codec_errors.h"
#include "support/jpeg_coefficients.h"
#include "support/jpeg_writer.h"
#include "support/test_files.h"

namespace {

using testsupport::Block;
using testsupport::CoefImage;
using testsupport::HuffSpec;
using testsupport::WriteOptions;

// Position of the first two-byte marker `code` in the stream.
size_t findMarker(const std::vector<uint8_t>& bytes, int code) {
  // Scans every adjacent byte pair, so the first occurrence wins; entropy-coded data only holds
  // 0xFF followed by 0x00, so restart, SOS and EOI codes are not found inside it.
  for (size_t i = 0; i + 1 < bytes.size(); i++) {
    if (bytes[i] == 0xFF && bytes[i + 1] == code) return i;
  }
  // The failure is recorded without stopping the test, and the stream length is returned so
  // callers still get an index.
  ADD_FAILURE() << "marker " << code << " not found";
  return bytes.size();
}

// A grey image of `blocks` 8x8 blocks in one row, one MCU per block.
CoefImage greyRow(uint32_t blocks, unsigned seed) {
  // Block size 8, width 8 * blocks and height 8, grey, so the blocks sit in a single row with one
  // MCU each.
  return testsupport::randomCoefImage(8, 8 * blocks, 8, false, seed);
}

// Row 0, column `col` of the only component.
const Block& blockAt(const CoefImage& image, uint32_t col) { return image.components[0].at(0, col); }

// True when all 64 coefficients are zero, which is what an interval emptied by the decoder leaves.
bool isZero(const Block& block) {
  return std::all_of(block.begin(), block.end(), [](int16_t v) { return v == 0; });
}

TEST(HuffmanRestarts, MissingRestartMarkerWarnsAndEmptiesOneInterval) {
  CoefImage image = greyRow(4, 1);
  WriteOptions options;
  // Interval 1 puts RST0, RST1 and RST2 between the four blocks, one after each of blocks 0, 1 and
  // 2.
  options.restartInterval = 1;
  std::vector<uint8_t> bytes = testsupport::writeCoefImage(image, options);
  // Removing the two marker bytes joins the data of blocks 1 and 2, so the decoder meets RST2 when
  // it wants RST1.
  size_t rst1 = findMarker(bytes, 0xD1);
  bytes.erase(bytes.begin() + static_cast<long>(rst1), bytes.begin() + static_cast<long>(rst1) + 2);

  CoefImage got = testsupport::readCoefImage(bytes);
  // One resync warning in total, not one per block that follows.
  EXPECT_EQ(got.countWarnings(codec::kWarnMustResync), 1);
  EXPECT_EQ(blockAt(got, 0), blockAt(image, 0));
  EXPECT_EQ(blockAt(got, 1), blockAt(image, 1));
  // RST2 found where RST1 was due: it stays, and the interval before it is empty.
  EXPECT_TRUE(isZero(blockAt(got, 2)));
  EXPECT_EQ(blockAt(got, 3), blockAt(image, 3)); // predictor reset at RST2
}

TEST(HuffmanRestarts, DataCutShortWarnsOncePerSegmentAndLeavesZeros) {
  CoefImage image = greyRow(8, 2);
  WriteOptions options;
  options.restartInterval = 2;
  // With interval 2 the eight blocks form four segments: RST0, RST1 and RST2 sit between them and
  // EOI ends the last one.
  std::vector<uint8_t> bytes = testsupport::writeCoefImage(image, options);
  // Segments 1 (blocks 2, 3) and 3 (blocks 6, 7) lose all their data.
  auto cut = [&](int before, int after) {
    size_t start = findMarker(bytes, before) + 2;
    size_t stop = after == 0xD9 ? bytes.size() - 2 : findMarker(bytes, after);
    bytes.erase(bytes.begin() + static_cast<long>(start), bytes.begin() + static_cast<long>(stop));
  };
  // Segment 1 (blocks 2 and 3) loses its data; positions are searched again for the second cut
  // because this erase moves them.
  cut(0xD0, 0xD1);
  // Segment 3 (blocks 6 and 7) loses its data up to EOI; each emptied segment gives one hit-marker
  // warning.
  cut(0xD2, 0xD9);

  CoefImage got = testsupport::readCoefImage(bytes);
  EXPECT_EQ(got.countWarnings(codec::kWarnHitMarker), 2);
  for (uint32_t b : {0u, 1u, 4u, 5u}) EXPECT_EQ(blockAt(got, b), blockAt(image, b)) << b;
  for (uint32_t b : {2u, 3u, 6u, 7u}) EXPECT_TRUE(isZero(blockAt(got, b))) << b;
}

TEST(HuffmanRestarts, RestartFixturesDecodeLikeTheirRewrites) {
  for (const char* name : {"h420_48x40_rst5.jpg", "gray_33x7_rst1.jpg", "h444_24x16_rst2.jpg", "ff420_64x48_rst.jpg"}) {
    SCOPED_TRACE(name);
    // Each fixture must already decode without warnings before its coefficients are written out
    // again and compared.
    CoefImage original = testsupport::readCoefImage(testsupport::readFixture(name));
    EXPECT_TRUE(original.warnings.empty());
    CoefImage again = testsupport::readCoefImage(testsupport::writeCoefImage(original, {}));
    for (size_t ci = 0; ci < original.components.size(); ci++) {
      // Only the coefficients are compared, so the rewrite may lay out markers and restarts
      // differently.
      EXPECT_TRUE(again.components[ci].blocks == original.components[ci].blocks);
    }
  }
}

TEST(HuffmanData, StuffedByteAfterFillBytesIsOneDataByte) {
  CoefImage image = greyRow(16, 3);
  std::vector<uint8_t> bytes = testsupport::writeCoefImage(image, {});
  size_t sos = findMarker(bytes, 0xDA);
  size_t stuffed = sos;
  // Searches from just past the SOS marker for the first stuffed pair 0xFF 0x00.
  for (size_t i = sos + 2; i + 1 < bytes.size(); i++) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0x00) {
      stuffed = i;
      break;
    }
  }
  ASSERT_NE(stuffed, sos) << "no stuffed byte in the data";
  // The inserted 0xFF becomes a fill byte before the pair, giving FF FF 00; the decoder must skip
  // it, take one data byte and warn about nothing.
  bytes.insert(bytes.begin() + static_cast<long>(stuffed), 0xFF);
  CoefImage got = testsupport::readCoefImage(bytes);
  EXPECT_TRUE(got.warnings.empty());
  EXPECT_TRUE(got.components[0].blocks == image.components[0].blocks);
}

// One 8x8 grey block coded by hand with the given tables and bits.
std::vector<uint8_t> handStream(const HuffSpec& dc, const HuffSpec& ac,
                                const std::vector<std::pair<uint32_t, int>>& bits, int sof = 0xC0, int se = 63) {
  // Builds SOI, a DQT of 64 steps of 1, a one-component 8x8 frame, DC and AC tables 0, and an SOS
  // with Ss 0 and the given Se, then the bits and EOI.
  std::vector<uint8_t> out;
  testsupport::putMarker(out, 0xD8);
  // The leading 0x00 selects 8-bit precision and table 0; resizing to 65 adds the 64 steps.
  std::vector<uint8_t> dqt{0x00};
  dqt.resize(65, 1);
  testsupport::putSegment(out, 0xDB, dqt);
  testsupport::putSegment(out, sof, {8, 0, 8, 0, 8, 1, 1, 0x11, 0});
  testsupport::putDht(out, 0x00, dc);
  testsupport::putDht(out, 0x10, ac);
  testsupport::putSegment(out, 0xDA, {1, 1, 0x00, 0, static_cast<uint8_t>(se), 0});
  testsupport::BitSink sink(out);
  // Each pair is a value and the number of its low bits to write.
  for (auto [value, count] : bits) sink.put(value, count);
  sink.flush();
  testsupport::putMarker(out, 0xD9);
  return out;
}

HuffSpec spec(std::initializer_list<std::pair<int, int>> counts, std::vector<uint8_t> symbols) {
  HuffSpec s;
  // Counts are indexed by code length in bits; symbols follow in the order their codes are
  // assigned.
  for (auto [length, count] : counts) s.counts[static_cast<size_t>(length)] = static_cast<uint8_t>(count);
  s.symbols = std::move(symbols);
  return s;
}

TEST(HuffmanData, BadCodeWarnsAndGivesSymbolZero) {
  HuffSpec dc = spec({{1, 1}}, {0x03}); // code 0: category 3
  HuffSpec ac = spec({{1, 1}}, {0x00}); // code 0: end of block
  // DC code 0 + bits 101 (+5), then sixteen one bits plus one: no AC code.
  CoefImage got = testsupport::readCoefImage(handStream(dc, ac, {{0b0101, 4}, {0xFFFF, 16}, {1, 1}, {0, 1}}));
  // The bad code yields symbol 0, an end of block, so the block ends after one warning and DC
  // keeps its value 5 (step 1).
  EXPECT_EQ(got.countWarnings(codec::kWarnHuffBadCode), 1);
  EXPECT_EQ(got.components[0].at(0, 0)[0], 5);
}

// One table check: the DC and AC tables go into handStream and the expected fatal code comes back.
struct TableCase {
  const char* what;
  HuffSpec dc;
  HuffSpec ac;
  int fatalCode; // -1: decodes
};

TEST(HuffmanTables, CodeSpaceAndSymbolChecksWhenUsed) {
  HuffSpec ok = spec({{1, 1}}, {0x00});
  // The first three tables each hand out an all-ones code, at length 1, 2 or 16; DC symbol 16 is
  // rejected, while AC symbol 16 is accepted.
  const TableCase cases[] = {
      {"two codes of length 1", spec({{1, 2}}, {0, 1}), ok, codec::kBadHuffTable},
      {"one of length 1, two of length 2", spec({{1, 1}, {2, 2}}, {0, 1, 2}), ok, codec::kBadHuffTable},
      {"all-ones code of length 16",
       spec({{1, 1},
             {2, 1},
             {3, 1},
             {4, 1},
             {5, 1},
             {6, 1},
             {7, 1},
             {8, 1},
             {9, 1},
             {10, 1},
             {11, 1},
             {12, 1},
             {13, 1},
             {14, 1},
             {15, 1},
             {16, 2}},
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}),
       ok, codec::kBadHuffTable},
      {"DC symbol 16", spec({{1, 1}}, {16}), ok, codec::kBadHuffTable},
      {"AC symbol 16 is fine", ok, spec({{1, 1}}, {16}), -1},
      {"one code of length 1", ok, ok, -1},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Eight zero bits make DC code 0 and AC code 0 under the accepted tables, so each table is
    // checked when decoding reaches it.
    auto bytes = handStream(c.dc, c.ac, {{0, 8}});
    EXPECT_EQ(testsupport::fatalCode([&] { testsupport::readCoefImage(bytes); }), c.fatalCode);
  }
}

// DC-only (block size 1) images name any table slot; slots 0 and 1 fall back to
// the T.81 Annex K tables, 2 and 3 must be defined.
TEST(HuffmanTables, MissingTablesUseAnnexKForSlotsZeroAndOne) {
  // Counts and symbols of the chroma DC table of Annex K, which the encoder uses but does not
  // write.
  HuffSpec chromaDc = spec({{2, 3}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}},
                           {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  CoefImage image = testsupport::randomCoefImage(1, 5, 3, false, 4);
  WriteOptions options;
  // Extended sequential frame, used here for block size 1.
  options.sofMarker = 0xC1;
  options.dcSpec = chromaDc;
  options.tableNo = 1;
  // Without a DHT the decoder must take the table for slot 1 from its defaults; the blocks
  // matching proves it is the same table.
  options.writeDht = false;
  CoefImage got = testsupport::readCoefImage(testsupport::writeCoefImage(image, options));
  EXPECT_TRUE(got.warnings.empty());
  EXPECT_TRUE(got.components[0].blocks == image.components[0].blocks);

  // Slot 2 has no default, so the undefined table is fatal and its number appears in the message.
  options.tableNo = 2;
  try {
    testsupport::readCoefImage(testsupport::writeCoefImage(image, options));
    ADD_FAILURE() << "no error";
  } catch (const testsupport::CodecError& e) {
    EXPECT_EQ(e.code, codec::kNoHuffTable);
    EXPECT_STREQ(e.what(), "Huffman table 0x02 was not defined");
  }
}

TEST(HuffmanScans, ProgressiveParameterLimits) {
  CoefImage image = testsupport::randomCoefImage(8, 16, 16, true, 5);
  struct Case {
    testsupport::ScanSpec scan;
    int fatalCode;
  };
  const Case cases[] = {
      {{{0, 1}, 1, 63, 0, 0}, codec::kBadProgression}, // AC scan of two components
      {{{0}, 0, 5, 0, 0}, codec::kBadProgression},     // DC scan with Se > 0
      {{{0}, 5, 4, 0, 0}, codec::kBadProgression},     // Se < Ss
      {{{0}, 0, 0, 0, 14}, codec::kBadProgression},    // Al 14
      {{{0}, 0, 0, 3, 1}, codec::kBadProgression},     // Al != Ah - 1
      {{{0}, 0, 0, 0, 13}, -1},                        // Al 13 passes
  };
  // Each case is a file with that single scan; -1 means it must read without a fatal error.
  for (const Case& c : cases) {
    WriteOptions options;
    options.sofMarker = 0xC2;
    options.scans = {c.scan};
    auto bytes = testsupport::writeCoefImage(image, options);
    EXPECT_EQ(testsupport::fatalCode([&] { testsupport::readCoefImage(bytes); }), c.fatalCode)
        << c.scan.Ss << " " << c.scan.Se << " " << c.scan.Ah << " " << c.scan.Al;
  }
}

TEST(HuffmanScans, ProgressionInconsistenciesAreWarnings) {
  CoefImage image = testsupport::randomCoefImage(8, 16, 16, false, 6);
  WriteOptions options;
  options.sofMarker = 0xC2;
  // AC before any DC, then a refinement whose Ah does not follow.
  options.scans = {{{0}, 1, 63, 0, 0}, {{0}, 0, 0, 0, 0}, {{0}, 1, 63, 2, 1}};
  CoefImage got = testsupport::readCoefImage(testsupport::writeCoefImage(image, options));
  // First scan: coefficient 0 (no DC yet); third: 63 positions expecting Ah 0.
  EXPECT_EQ(got.countWarnings(codec::kWarnBogusProgression), 1 + 63);
}

TEST(HuffmanScans, SequentialScanWithProgressiveFieldsWarnsAndDecodes) {
  CoefImage image = greyRow(3, 7);
  WriteOptions options;
  // Baseline frame with Al 1: one warning for the whole scan, and the coefficients still decode
  // unchanged.
  options.scans = {{{0}, 0, 63, 0, 1}};
  CoefImage got = testsupport::readCoefImage(testsupport::writeCoefImage(image, options));
  EXPECT_EQ(got.countWarnings(codec::kWarnNotSequential), 1);
  EXPECT_TRUE(got.components[0].blocks == image.components[0].blocks);
}

// Only the coefficients a reduced inverse DCT uses are stored (the symbol that
// crosses the limit still lands, as T.81 decoding places it); an unneeded
// component is decoded but nothing is stored.
TEST(HuffmanLimits, ScaledOutputStoresOnlyLowFrequencies) {
  CoefImage image = testsupport::randomCoefImage(8, 40, 24, true, 8);
  auto bytes = testsupport::writeCoefImage(image, {});
  CoefImage got = testsupport::readCoefImage(bytes, [](codec::DecompressSession* s) {
    s->scaleNum = 2;
    s->scaleDenom = 8; // a 2x2 inverse DCT: zig-zag 0..4 reach natural position 9
    // Component 2 is still decoded so the bit stream stays in step, but none of its coefficients
    // are kept.
    s->components[2].componentNeeded = false;
  });
  EXPECT_TRUE(got.warnings.empty());
  // Maps zig-zag index to natural position for 8x8 blocks.
  std::vector<int> zigzag = testsupport::zigzagPositions(8);
  // Zig-zag indices 0..4 are the ones the 2x2 inverse DCT needs.
  constexpr int kLimit = 5;
  int beyond = 0;
  for (size_t ci = 0; ci < 3; ci++) {
    const auto& want = image.components[ci];
    const auto& have = got.components[ci];
    for (size_t b = 0; b < want.blocks.size(); b++) {
      int beyondHere = 0;
      for (int k = 0; k < 64; k++) {
        auto pos = static_cast<size_t>(zigzag[static_cast<size_t>(k)]);
        int16_t value = have.blocks[b][pos];
        if (ci == 2) {
          EXPECT_EQ(value, 0);
        } else if (k < kLimit) {
          EXPECT_EQ(value, want.blocks[b][pos]) << "component " << ci << " block " << b << " zig-zag " << k;
        } else if (value != 0) {
          EXPECT_EQ(value, want.blocks[b][pos]);
          beyondHere++;
        }
      }
      EXPECT_LE(beyondHere, 1);
      beyond += beyondHere;
    }
  }
  // Most blocks store nothing past the limit.
  EXPECT_LT(beyond, 40); // most blocks stop at the limit
}

TEST(HuffmanLimits, EighthScaleStoresDcOnly) {
  CoefImage image = testsupport::randomCoefImage(8, 24, 16, false, 9);
  CoefImage got = testsupport::readCoefImage(testsupport::writeCoefImage(image, {}), [](codec::DecompressSession* s) {
    s->scaleNum = 1;
    s->scaleDenom = 8;
  });
  for (size_t b = 0; b < image.components[0].blocks.size(); b++) {
    // A zero block carrying only the original DC: at 1/8 scale every AC coefficient is left at
    // zero.
    Block want{};
    want[0] = image.components[0].blocks[b][0];
    EXPECT_EQ(got.components[0].blocks[b], want);
  }
}

} // namespace
