// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/arith_core_io.h"
#include "support/arith_reference.h"

namespace codec {
namespace {

using testsupport::VectorArithEncoder;

// T.81 K.4.1: 256 decisions in one bin give exactly the listed bytes.
TEST(ArithEncoderCore, CodesTheT81TestSequence) {
  testsupport::ArithTestVector vector = testsupport::readArithTestVector();
  ASSERT_EQ(vector.decisions.size(), 256u);
  VectorArithEncoder encoder;
  uint8_t bin = 0;
  for (int decision : vector.decisions) {
    arithEncode(&encoder.core, &bin, decision);
  }
  arithEncoderFlush(&encoder.core);
  EXPECT_EQ(encoder.bytes, vector.coded);
}

// A carry out of the byte being completed reaches the buffered byte through
// the stacked 0xFF bytes: they roll over to 0x00 and the buffered byte grows.
TEST(ArithEncoderCore, CarryRollsStackedFFIntoZeros) {
  struct Case {
    int buffered;                // byte waiting for a possible carry
    int stacked;                 // 0xFF bytes stacked behind it
    std::vector<uint8_t> prefix; // what the carry makes of them
  } cases[] = {
      {0x12, 2, {0x13, 0x00, 0x00}},
      {0xFE, 1, {0xFF, 0x00, 0x00}}, // the grown byte is 0xFF: stuffed
      {0x00, 0, {0x01}},
  };
  for (const Case& c : cases) {
    VectorArithEncoder encoder;
    encoder.core.buffer = c.buffered;
    encoder.core.stackedFF = c.stacked;
    // One shift away from completing a byte whose carry bit is set.
    encoder.core.c = 0x4000000 | 0x12345;
    encoder.core.a = 0x8000;
    encoder.core.ct = 1;
    uint8_t bin = 0; // state 0: Qe 0x5A1D; an LPS here exchanges and shifts twice
    arithEncode(&encoder.core, &bin, 1);
    EXPECT_EQ(encoder.core.stackedFF, 0) << c.buffered;
    arithEncoderFlush(&encoder.core);
    ASSERT_GE(encoder.bytes.size(), c.prefix.size()) << c.buffered;
    EXPECT_EQ(std::vector<uint8_t>(encoder.bytes.begin(), encoder.bytes.begin() + static_cast<long>(c.prefix.size())),
              c.prefix)
        << c.buffered;
  }
}

// Whatever the decisions, the data never end in a 0x00 byte other than one
// stuffed after 0xFF, and every 0xFF is followed by a stuffed 0x00.
TEST(ArithEncoderCore, OutputIsStuffedAndHasNoTrailingZero) {
  for (int run = 0; run < 64; ++run) {
    VectorArithEncoder encoder;
    uint8_t bins[4] = {};
    unsigned seed = 1234u + static_cast<unsigned>(run);
    for (int i = 0; i < 20 + run * 37; ++i) {
      seed = seed * 1103515245u + 12345u;
      int decision = ((seed >> 16) % 100) < static_cast<unsigned>(run % 4 == 0 ? 50 : 3) ? 1 : 0;
      arithEncode(&encoder.core, &bins[i % 4], decision);
    }
    arithEncoderFlush(&encoder.core);
    const std::vector<uint8_t>& out = encoder.bytes;
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] == 0xFF) {
        ASSERT_LT(i + 1, out.size()) << run;
        EXPECT_EQ(out[i + 1], 0) << run;
        ++i;
      }
    }
    if (!out.empty()) {
      bool stuffedZero = out.size() >= 2 && out[out.size() - 2] == 0xFF;
      EXPECT_TRUE(out.back() != 0 || stuffedZero) << run;
    }
  }
}

// Coding in the fixed state without a bin gives the same bytes as coding in a
// bin that holds the fixed state, mixed with decisions in adapting bins.
TEST(ArithEncoderCore, FixedStateCodingMatchesTheFixedBin) {
  for (int run = 0; run < 16; ++run) {
    VectorArithEncoder viaBin;
    VectorArithEncoder viaFixed;
    uint8_t binsA[2] = {};
    uint8_t binsB[2] = {};
    uint8_t fixedBin = kArithFixedState;
    unsigned seed = 99u + static_cast<unsigned>(run);
    for (int i = 0; i < 200 + run * 50; ++i) {
      seed = seed * 1103515245u + 12345u;
      const int decision = ((seed >> 16) % 100) < static_cast<unsigned>(run % 2 == 0 ? 50 : 10) ? 1 : 0;
      if (i % 3 == 0) {
        arithEncode(&viaBin.core, &fixedBin, decision);
        ArithCodeRegisters r = arithLoadRegisters(&viaFixed.core);
        arithEncodeFixedWith(&viaFixed.core, r, decision);
        arithStoreRegisters(&viaFixed.core, r);
      } else {
        arithEncode(&viaBin.core, &binsA[i % 2], decision);
        arithEncode(&viaFixed.core, &binsB[i % 2], decision);
      }
    }
    arithEncoderFlush(&viaBin.core);
    arithEncoderFlush(&viaFixed.core);
    EXPECT_EQ(fixedBin, kArithFixedState) << run;
    EXPECT_EQ(viaFixed.bytes, viaBin.bytes) << run;
  }
}

// A long run of decisions in one set of working registers, where completed
// bytes wait in C and leave a few at a time, gives the same bytes as the same
// decisions coded one by one. Even odds make carries and 0xFF runs common.
TEST(ArithEncoderCore, BytesWaitingInTheRegistersMatchSingleDecisions) {
  for (int run = 0; run < 16; ++run) {
    VectorArithEncoder single;
    VectorArithEncoder batched;
    uint8_t binsA[3] = {0, 0, kArithFixedState};
    uint8_t binsB[3] = {0, 0, kArithFixedState};
    ArithCodeRegisters r = arithLoadRegisters(&batched.core);
    unsigned seed = 7u + static_cast<unsigned>(run);
    for (int i = 0; i < 5000; ++i) {
      seed = seed * 1103515245u + 12345u;
      const int decision = ((seed >> 16) % 100) < static_cast<unsigned>(run % 2 == 0 ? 50 : 5) ? 1 : 0;
      arithEncode(&single.core, &binsA[i % 3], decision);
      arithEncodeWith(&batched.core, r, &binsB[i % 3], decision);
    }
    arithStoreRegisters(&batched.core, r);
    arithEncoderFlush(&single.core);
    arithEncoderFlush(&batched.core);
    EXPECT_EQ(batched.bytes, single.bytes) << run;
  }
}

} // namespace
} // namespace codec
