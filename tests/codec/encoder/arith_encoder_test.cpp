// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "codec/common/messages.h"
#include "codec/encoder/arith_encoder.h"
#include "support/arith_scans.h"
#include "support/codec_errors.h"

namespace codec {
namespace {

using testsupport::ArithScan;
using testsupport::Block;

// An all-zero image codes one DC decision and one end-of-block decision per
// block: the data stay tiny, never end in a zero byte, and decode to zeros.
TEST(ArithEncoder, AllZeroImageCodesAlmostNothing) {
  for (int blockSize : {1, 4, 8}) {
    ArithScan scan;
    scan.blockSize = blockSize;
    scan.Se = blockSize * blockSize - 1;
    const std::vector<Block> source(500, Block{});
    const std::vector<uint8_t> data = testsupport::arithEncodeScan(scan, source);
    EXPECT_LE(data.size(), 8u) << blockSize;
    if (!data.empty()) {
      EXPECT_TRUE(data.back() != 0 || (data.size() >= 2 && data[data.size() - 2] == 0xFF)) << blockSize;
    }
    std::vector<Block> decoded(source.size(), Block{});
    decoded[3][0] = 77; // must be overwritten with the coded zero
    EXPECT_EQ(testsupport::arithDecodeScans({scan}, {data}, decoded).warnings, 0);
    EXPECT_EQ(decoded, source) << blockSize;
  }
}

// Restart interval 1: every MCU after the first follows the termination of
// the previous interval and an RSTn marker, numbered modulo 8.
TEST(ArithEncoder, RestartIntervalOneMarksEveryMcu) {
  ArithScan scan;
  scan.restartInterval = 1;
  std::vector<Block> source(20, Block{});
  for (size_t b = 0; b < source.size(); ++b) {
    source[b][0] = static_cast<int16_t>(b * 13);
    source[b][1] = static_cast<int16_t>(b % 3);
  }
  const std::vector<uint8_t> data = testsupport::arithEncodeScan(scan, source);
  std::vector<int> markers;
  for (size_t i = 0; i + 1 < data.size(); ++i) {
    if (data[i] == 0xFF && data[i + 1] != 0) {
      markers.push_back(data[i + 1]);
      ++i;
    } else if (data[i] == 0xFF) {
      ++i; // stuffed zero
    }
  }
  ASSERT_EQ(markers.size(), source.size() - 1);
  for (size_t m = 0; m < markers.size(); ++m) {
    EXPECT_EQ(markers[m], 0xD0 + static_cast<int>(m % 8)) << m;
  }
  std::vector<Block> decoded(source.size(), Block{});
  EXPECT_EQ(testsupport::arithDecodeScans({scan}, {data}, decoded).warnings, 0);
  EXPECT_EQ(decoded, source);
}

// A block whose last position is non-zero codes no end-of-block decision:
// the decoder must not look for one either.
TEST(ArithEncoder, LastPositionFilledNeedsNoEndOfBlock) {
  for (int blockSize : {2, 5, 8, 16}) {
    ArithScan scan;
    scan.blockSize = blockSize;
    scan.Se = blockSize * blockSize - 1;
    const int limSe = blockSize < 8 ? blockSize * blockSize - 1 : 63;
    std::vector<Block> source(4, Block{});
    for (size_t b = 0; b < source.size(); ++b) {
      source[b][static_cast<size_t>(naturalOrderForCount(limSe + 1)[limSe])] = static_cast<int16_t>(b + 1);
    }
    std::vector<Block> decoded(source.size(), Block{});
    EXPECT_EQ(testsupport::arithDecodeScans({scan}, {testsupport::arithEncodeScan(scan, source)}, decoded).warnings, 0);
    EXPECT_EQ(decoded, source) << blockSize;
  }
}

TEST(ArithEncoder, RefusesAStatisticsPass) {
  testsupport::EncoderSession es;
  initArithEncoder(&es.session);
  EXPECT_EQ(testsupport::fatalCode([&] { es.session.entropyEncoder->startPass(&es.session, true); }), kNotCompiled);
}

TEST(ArithEncoder, TableNumberAbove15IsFatal) {
  testsupport::EncoderSession es;
  ComponentInfo comp{};
  comp.dcTableNo = 16;
  es.session.compsInScan = 1;
  es.session.curCompInfo[0] = &comp;
  es.session.Se = 63;
  initArithEncoder(&es.session);
  EXPECT_EQ(testsupport::fatalCode([&] { es.session.entropyEncoder->startPass(&es.session, false); }), kNoArithTable);
}

} // namespace
} // namespace codec
