// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "codec/common/messages.h"
#include "codec/decoder/arith_decoder.h"
#include "support/arith_core_io.h"
#include "support/arith_scans.h"
#include "support/codec_errors.h"

namespace codec {
namespace {

using testsupport::ArithScan;
using testsupport::Block;

// Blocks with a spread of magnitudes: zeros, small and large values, runs,
// and (every third block) a value in the last position of the block.
std::vector<Block> sampleBlocks(int count, int blockSize, unsigned seed) {
  const int limSe = blockSize < 8 ? blockSize * blockSize - 1 : 63;
  const int* natural = naturalOrderForCount(limSe + 1);
  std::vector<Block> blocks(static_cast<size_t>(count));
  for (int b = 0; b < count; ++b) {
    Block& block = blocks[static_cast<size_t>(b)];
    block.fill(0);
    seed = seed * 1103515245u + 12345u;
    block[0] = static_cast<int16_t>(static_cast<int>((seed >> 8) % 2001) - 1000);
    for (int k = 1; k <= limSe; ++k) {
      seed = seed * 1103515245u + 12345u;
      const unsigned r = (seed >> 16) % 100;
      if (r < 12u + static_cast<unsigned>(b % 4) * 15u) {
        const int magnitude = r < 4 ? static_cast<int>((seed >> 4) % 1500) + 1 : static_cast<int>(r % 5) + 1;
        block[static_cast<size_t>(natural[k])] = static_cast<int16_t>((seed & 0x100) != 0 ? -magnitude : magnitude);
      }
    }
    if (b % 3 == 0 && limSe > 0) {
      block[static_cast<size_t>(natural[limSe])] = static_cast<int16_t>(b % 2 != 0 ? -3 : 7);
    }
  }
  return blocks;
}

// Sequential scans: every block size, with and without restarts.
TEST(ArithDecoder, SequentialScansDecodeWhatWasCoded) {
  for (int blockSize : {1, 2, 3, 4, 7, 8, 11, 16}) {
    for (uint32_t restart : {0u, 1u, 5u}) {
      ArithScan scan;
      scan.blockSize = blockSize;
      scan.Se = blockSize * blockSize - 1;
      scan.restartInterval = restart;
      const std::vector<Block> source = sampleBlocks(40, blockSize, 7u * static_cast<unsigned>(blockSize) + restart);
      std::vector<Block> decoded(source.size(), Block{});
      testsupport::ArithDecodeOutcome outcome =
          testsupport::arithDecodeScans({scan}, {testsupport::arithEncodeScan(scan, source)}, decoded);
      EXPECT_EQ(outcome.warnings, 0) << blockSize << "/" << restart;
      EXPECT_EQ(decoded, source) << blockSize << "/" << restart;
    }
  }
}

// A full successive-approximation progression: DC first and refinement,
// spectral bands, AC refinements down to bit 0.
TEST(ArithDecoder, ProgressiveScansRebuildTheBlocks) {
  struct Step {
    int ss, se, ah, al;
  } steps[] = {{0, 0, 0, 2},  {1, 5, 0, 2}, {6, 63, 0, 2}, {0, 0, 2, 1},
               {1, 63, 2, 1}, {0, 0, 1, 0}, {1, 9, 1, 0},  {10, 63, 1, 0}};
  for (uint32_t restart : {0u, 1u, 3u}) {
    const std::vector<Block> source = sampleBlocks(30, 8, 99u + restart);
    std::vector<ArithScan> scans;
    std::vector<std::vector<uint8_t>> data;
    for (const Step& step : steps) {
      ArithScan scan;
      scan.progressive = true;
      scan.Ss = step.ss;
      scan.Se = step.se;
      scan.Ah = step.ah;
      scan.Al = step.al;
      scan.restartInterval = restart;
      scans.push_back(scan);
      data.push_back(testsupport::arithEncodeScan(scan, source));
    }
    std::vector<Block> decoded(source.size(), Block{});
    testsupport::ArithDecodeOutcome outcome = testsupport::arithDecodeScans(scans, data, decoded);
    EXPECT_EQ(outcome.warnings, 0) << restart;
    EXPECT_EQ(decoded, source) << restart;
  }
}

// DC conditioning (T.81 F.1.4.4.1.2): the category that the previous
// difference leaves, for the default bounds and for L = U = 2.
TEST(ArithDecoder, DcConditioningFollowsTheBounds) {
  struct Case {
    int dcL, dcU, diff, context;
  } cases[] = {
      {0, 1, 0, 0}, {0, 1, 1, 4},  {0, 1, -1, 8}, {0, 1, 2, 4},  {0, 1, -2, 8}, {0, 1, 3, 12},  {0, 1, -3, 16},
      {2, 2, 1, 0}, {2, 2, -2, 0}, {2, 2, 3, 4},  {2, 2, -4, 8}, {2, 2, 5, 12}, {2, 2, -5, 16}, {2, 2, 0, 0},
  };
  for (const Case& c : cases) {
    ArithScan scan;
    scan.dcL = c.dcL;
    scan.dcU = c.dcU;
    std::vector<Block> source(2, Block{});
    source[0][0] = 40;
    source[1][0] = static_cast<int16_t>(40 + c.diff);
    testsupport::ArithEncodeTrace trace;
    std::vector<uint8_t> data = testsupport::arithEncodeScan(scan, source, &trace);
    std::vector<Block> decoded(source.size(), Block{});
    testsupport::ArithDecodeOutcome outcome = testsupport::arithDecodeScans({scan}, {data}, decoded);
    EXPECT_EQ(decoded, source) << c.dcL << c.dcU << " " << c.diff;
    EXPECT_EQ(trace.contexts.back(), c.context) << c.dcL << c.dcU << " " << c.diff;
    EXPECT_EQ(outcome.contexts.back(), c.context) << c.dcL << c.dcU << " " << c.diff;
  }
}

// A category that cannot occur (a DC difference beyond 16 bits) is one
// warning; the rest of the scan, or of the restart interval, stays zero.
// (The data skipped before the next restart marker are reported by the marker
// search as well.)
TEST(ArithDecoder, CorruptMagnitudeSkipsTheRestOfTheInterval) {
  for (uint32_t restart : {0u, 4u}) {
    ArithScan scan;
    scan.restartInterval = restart;
    std::vector<Block> source = sampleBlocks(12, 8, 5u);
    source[1][0] = 32767;
    source[2][0] = -32768; // difference -65535: category 0x8000
    std::vector<Block> decoded(source.size(), Block{});
    testsupport::ArithDecodeOutcome outcome =
        testsupport::arithDecodeScans({scan}, {testsupport::arithEncodeScan(scan, source)}, decoded);
    const std::vector<int> expected =
        restart == 0 ? std::vector<int>{kWarnArithBadCode} : std::vector<int>{kWarnArithBadCode, kWarnExtraneousData};
    EXPECT_EQ(outcome.warningCodes, expected) << restart;
    EXPECT_EQ(decoded[0], source[0]);
    EXPECT_EQ(decoded[1], source[1]);
    const size_t resumed = restart == 0 ? source.size() : restart;
    for (size_t b = 2; b < source.size(); ++b) {
      EXPECT_EQ(decoded[b], b < resumed ? Block{} : source[b]) << restart << " block " << b;
    }
  }
}

// Zeros that run past the last position of a block are bad data too.
TEST(ArithDecoder, ZerosPastTheBandAreOneWarning) {
  testsupport::VectorArithEncoder encoder;
  uint8_t dcBins[kArithDcStatBins] = {};
  uint8_t acBins[kArithAcStatBins] = {};
  arithEncode(&encoder.core, &dcBins[0], 0); // DC difference 0
  arithEncode(&encoder.core, &acBins[0], 0); // not the end of block
  for (int k = 1; k <= 3; ++k) {
    arithEncode(&encoder.core, &acBins[3 * (k - 1) + 1], 0); // position k is zero: 1, 2, 3 of 3
  }
  arithEncoderFlush(&encoder.core);
  ArithScan scan;
  scan.blockSize = 2;
  scan.Se = 3;
  std::vector<Block> decoded(3, Block{});
  testsupport::ArithDecodeOutcome outcome = testsupport::arithDecodeScans({scan}, {encoder.bytes}, decoded);
  EXPECT_EQ(outcome.warningCodes, std::vector<int>{kWarnArithBadCode});
}

// Data cut short before EOI decode as if zero bytes followed, silently.
TEST(ArithDecoder, TruncatedDataDecodesFromZeros) {
  ArithScan scan;
  const std::vector<Block> source = sampleBlocks(20, 8, 3u);
  const std::vector<uint8_t> data = testsupport::arithEncodeScan(scan, source);
  for (size_t cut : {size_t{0}, size_t{1}, data.size() / 3, data.size() / 2, data.size() - 1}) {
    std::vector<uint8_t> truncated(data.begin(), data.begin() + static_cast<long>(cut));
    if (!truncated.empty() && truncated.back() == 0xFF) {
      truncated.pop_back(); // a cut never leaves half a stuffed pair
    }
    std::vector<uint8_t> zeroFilled = truncated;
    zeroFilled.resize(truncated.size() + 4096, 0);
    std::vector<Block> fromTruncated(source.size(), Block{});
    std::vector<Block> fromZeros(source.size(), Block{});
    testsupport::ArithDecodeOutcome a = testsupport::arithDecodeScans({scan}, {truncated}, fromTruncated);
    testsupport::ArithDecodeOutcome b = testsupport::arithDecodeScans({scan}, {zeroFilled}, fromZeros);
    EXPECT_EQ(fromTruncated, fromZeros) << cut;
    EXPECT_EQ(a.warnings, b.warnings) << cut;
  }
  std::vector<Block> whole(source.size(), Block{});
  EXPECT_EQ(testsupport::arithDecodeScans({scan}, {data}, whole).warnings, 0);
}

// With Kx = 5 the categories of position 5 use the bins from 189, those of
// position 6 the bins from 217 (T.81 F.1.4.4.2.1), on both sides.
TEST(ArithDecoder, AcConditioningSplitsAtKx) {
  for (int position : {5, 6}) {
    ArithScan scan;
    std::vector<Block> source(1, Block{});
    source[0][static_cast<size_t>(jpegNaturalOrder[position])] = 9;
    testsupport::ArithEncodeTrace trace;
    std::vector<Block> decoded(1, Block{});
    testsupport::ArithDecodeOutcome outcome =
        testsupport::arithDecodeScans({scan}, {testsupport::arithEncodeScan(scan, source, &trace)}, decoded);
    EXPECT_EQ(decoded, source) << position;
    for (const std::vector<uint8_t>& bins : {trace.acBins, outcome.acBins}) {
      ASSERT_EQ(bins.size(), 256u);
      // A magnitude of 9 (u = 8) sets the first category bins of its range.
      EXPECT_EQ(bins[189] != 0, position == 5) << position;
      EXPECT_EQ(bins[217] != 0, position == 6) << position;
    }
  }
}

TEST(ArithDecoder, BadScanParametersAreFatal) {
  ArithScan dcWithAc;
  dcWithAc.progressive = true;
  dcWithAc.Se = 5;
  ArithScan badAl;
  badAl.progressive = true;
  badAl.Ss = 1;
  badAl.Ah = 3;
  badAl.Al = 1;
  for (const ArithScan& scan : {dcWithAc, badAl}) {
    std::vector<Block> blocks(1, Block{});
    EXPECT_EQ(testsupport::fatalCode([&] { testsupport::arithDecodeScans({scan}, {{0x00}}, blocks); }),
              kBadProgression);
  }
}

} // namespace
} // namespace codec
