// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/arith_core_io.h"
#include "support/arith_reference.h"

namespace codec {
namespace {

using testsupport::VectorArithDecoder;
using testsupport::VectorArithEncoder;

// T.81 K.4.1: decoding the listed bytes (ended by EOI) gives the decisions back.
TEST(ArithDecoderCore, DecodesTheT81TestSequence) {
  testsupport::ArithTestVector vector = testsupport::readArithTestVector();
  std::vector<uint8_t> input = vector.coded;
  input.push_back(0xFF);
  input.push_back(0xD9);
  VectorArithDecoder decoder(input);
  uint8_t bin = 0;
  std::vector<int> decisions;
  for (size_t i = 0; i < vector.decisions.size(); ++i) {
    decisions.push_back(arithDecode(&decoder.core, &bin));
  }
  EXPECT_EQ(decisions, vector.decisions);
  EXPECT_EQ(decoder.unreadMarker, 0xD9);
}

// Long runs of skewed decisions in several bins make carries over stacked
// 0xFF bytes and stuffing frequent; the decoder must follow all of them.
TEST(ArithDecoderCore, FollowsTheEncoderThroughCarriesAndStuffing) {
  for (int run = 0; run < 40; ++run) {
    VectorArithEncoder encoder;
    std::vector<int> decisions;
    std::vector<int> binOf;
    uint8_t encodeBins[8] = {};
    unsigned seed = 99u + static_cast<unsigned>(run);
    int percentOnes = (run % 5) * 12 + 1;
    for (int i = 0; i < 3000; ++i) {
      seed = seed * 1103515245u + 12345u;
      int decision = static_cast<int>((seed >> 16) % 100) < percentOnes ? 1 : 0;
      int bin = (i * 7 + run) % 8;
      arithEncode(&encoder.core, &encodeBins[bin], decision);
      decisions.push_back(decision);
      binOf.push_back(bin);
    }
    arithEncoderFlush(&encoder.core);
    std::vector<uint8_t> input = encoder.bytes;
    input.push_back(0xFF);
    input.push_back(0xFF); // fill byte before the marker
    input.push_back(0xD9);
    VectorArithDecoder decoder(input);
    uint8_t decodeBins[8] = {};
    for (size_t i = 0; i < decisions.size(); ++i) {
      ASSERT_EQ(arithDecode(&decoder.core, &decodeBins[binOf[i]]), decisions[i]) << run << " at " << i;
    }
    EXPECT_EQ(decoder.position, input.size()) << run; // nothing left unread before the marker
  }
}

// Data cut short by a marker decode as if zero bytes followed: no error.
TEST(ArithDecoderCore, MarkerEndsTheDataWithZeros) {
  VectorArithDecoder cut({0xFF, 0xD9});
  VectorArithDecoder zeros({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  uint8_t binCut = 0;
  uint8_t binZeros = 0;
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(arithDecode(&cut.core, &binCut), arithDecode(&zeros.core, &binZeros)) << i;
  }
  EXPECT_EQ(cut.unreadMarker, 0xD9);
  EXPECT_EQ(cut.position, 2u);
}

} // namespace
} // namespace codec
