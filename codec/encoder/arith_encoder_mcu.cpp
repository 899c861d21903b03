// SPDX-License-Identifier: MIT
// Arithmetic entropy encoder: the encodeMcu variants and the value models of
// T.81 F.1.4 (sequential) and G.1.3 (progressive).
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "codec/common/arith_statistics.h"
#include "codec/common/cpu_features.h"
#include "codec/encoder/arith_encoder.h"
#include "codec/encoder/huffman_block_scan.h"

namespace codec {

namespace {

ArithEncoder* encoderOf(CompressSession* session) { return static_cast<ArithEncoder*>(session->entropyEncoder); }

// Codes one decision with the MCU's working registers.
[[gnu::always_inline]] inline void encode(ArithEncoder* encoder, ArithCodeRegisters& r, uint8_t* bin, int decision) {
  arithEncodeWith(&encoder->coder, r, bin, decision);
}

// Codes the rest of a magnitude category that has reached m at `bin`
// (a 0 there ends it), then the bits of u below the category (T.81 F.1.4.4.1.3).
[[gnu::always_inline]] inline void encodeMagnitude(ArithEncoder* encoder, ArithCodeRegisters& r, uint8_t* bin, int m,
                                                   int u) {
  while ((m << 1) <= u) {
    encode(encoder, r, bin, 1);
    m <<= 1;
    ++bin;
  }
  encode(encoder, r, bin, 0);
  bin += kMagnitudeBitsOffset;
  for (int bit = m >> 1; bit != 0; bit >>= 1) {
    encode(encoder, r, bin, (u & bit) != 0 ? 1 : 0);
  }
}

// Highest power of two that the category coding of u reaches: 0 for u = 0.
int categoryOf(int u) { return static_cast<int>(std::bit_floor(static_cast<unsigned>(u))); }

// One DC difference with its conditioning (T.81 F.1.4.1, Figure F.4).
[[gnu::always_inline]] inline void encodeDcDiff(CompressSession* session, ArithEncoder* encoder, ArithCodeRegisters& r,
                                                int ci, int v) {
  const int table = session->curCompInfo[ci]->dcTableNo;
  uint8_t* stats = encoder->dcStats[table];
  uint8_t* s0 = stats + encoder->dcContext[ci];
  if (v == 0) {
    encode(encoder, r, s0, 0);
    encoder->dcContext[ci] = kContextZero;
    return;
  }
  encode(encoder, r, s0, 1);
  const int sign = v < 0 ? 1 : 0;
  encode(encoder, r, s0 + kDcSignOffset, sign);
  const int u = std::abs(v) - 1;
  uint8_t* first = s0 + kDcCategoryOffset + sign;
  if (u == 0) {
    encode(encoder, r, first, 0);
  } else {
    encode(encoder, r, first, 1);
    encodeMagnitude(encoder, r, stats + kDcCategoryBins, 1, u);
  }
  const int m = categoryOf(u);
  if (m < (1 << session->arithDcL[table]) >> 1) {
    encoder->dcContext[ci] = kContextZero;
  } else {
    encoder->dcContext[ci] = kContextSmall + kContextSignStep * sign;
    if (m > (1 << session->arithDcU[table]) >> 1) {
      encoder->dcContext[ci] += kContextLarge - kContextSmall;
    }
  }
}

// Magnitude of a coefficient at the current stage of successive approximation.
int stageMagnitude(Coef value, int al) { return std::abs(static_cast<int>(value)) >> al; }

// Bit k set for every position first..last with a non-zero value at this stage.
uint64_t bandNonZeroMask(const CompressSession* session, const CoefBlock& block, int first, int last, int al) {
  uint64_t nonZero = 0;
  for (int k = first; k <= last; ++k) {
    nonZero |= static_cast<uint64_t>(stageMagnitude(block[session->naturalOrder[k]], al) != 0) << k;
  }
  return nonZero;
}

// AC values of zig-zag positions first..last, scaled down by 2^al, whose
// non-zero positions are the bits of `nonZero` (T.81 F.1.4.2, Figure F.5; G.1.3.2).
[[gnu::always_inline]] inline void encodeAcBand(CompressSession* session, ArithEncoder* encoder, ArithCodeRegisters& r,
                                                const CoefBlock& block, int table, int first, int last, int al,
                                                uint64_t nonZero) {
  uint8_t* stats = encoder->acStats[table];
  const int kx = session->arithAcK[table];
  const int* natural = session->naturalOrder;
  int ke = first - 1; // the last position done; at the end, the last non-zero one
  while (nonZero != 0) {
    const int next = std::countr_zero(nonZero); // next position with a non-zero value
    nonZero &= nonZero - 1;
    uint8_t* bin = stats + 3 * ke;
    encode(encoder, r, bin, 0); // not the end of the block
    for (++ke; ke < next; ++ke) {
      encode(encoder, r, bin + 1, 0); // position ke is zero
      bin += 3;
    }
    encode(encoder, r, bin + 1, 1);
    const int value = block[natural[ke]];
    arithEncodeFixedWith(&encoder->coder, r, value < 0 ? 1 : 0);
    bin += 2;
    const int u = stageMagnitude(value, al) - 1;
    if (u == 0) {
      encode(encoder, r, bin, 0);
    } else if (u == 1) {
      encode(encoder, r, bin, 1);
      encode(encoder, r, bin, 0);
    } else {
      encode(encoder, r, bin, 1);
      encode(encoder, r, bin, 1);
      encodeMagnitude(encoder, r, stats + (ke <= kx ? kAcLowCategoryBins : kAcHighCategoryBins), 2, u);
    }
  }
  if (ke < last) {
    encode(encoder, r, stats + 3 * ke, 1); // end of block
  }
}

// The variants' bodies, built into each set below.
[[gnu::always_inline]] inline bool sequentialMcu(CompressSession* session, CoefBlock** blocks) {
  ArithEncoder* encoder = encoderOf(session);
  arithEncoderBeginMcu(session, encoder);
  ArithCodeRegisters r = arithLoadRegisters(&encoder->coder);
  for (int n = 0; n < session->blocksInMcu; ++n) {
    const CoefBlock& block = *blocks[n];
    const int ci = session->mcuMembership[n];
    encodeDcDiff(session, encoder, r, ci, block[0] - encoder->lastDcVal[ci]);
    encoder->lastDcVal[ci] = block[0];
    if (session->limSe > 0) {
      encodeAcBand(session, encoder, r, block, session->curCompInfo[ci]->acTableNo, 1, session->limSe, 0,
                   huffenc::zigzagNonZeroMask(*encoder->zigzagMasks, block));
    }
  }
  arithStoreRegisters(&encoder->coder, r);
  return true;
}

[[gnu::always_inline]] inline bool dcFirstMcu(CompressSession* session, CoefBlock** blocks) {
  ArithEncoder* encoder = encoderOf(session);
  arithEncoderBeginMcu(session, encoder);
  ArithCodeRegisters r = arithLoadRegisters(&encoder->coder);
  for (int n = 0; n < session->blocksInMcu; ++n) {
    const int ci = session->mcuMembership[n];
    const int value = (*blocks[n])[0] >> session->Al;
    encodeDcDiff(session, encoder, r, ci, value - encoder->lastDcVal[ci]);
    encoder->lastDcVal[ci] = value;
  }
  arithStoreRegisters(&encoder->coder, r);
  return true;
}

[[gnu::always_inline]] inline bool dcRefineMcu(CompressSession* session, CoefBlock** blocks) {
  ArithEncoder* encoder = encoderOf(session);
  arithEncoderBeginMcu(session, encoder);
  ArithCodeRegisters r = arithLoadRegisters(&encoder->coder);
  for (int n = 0; n < session->blocksInMcu; ++n) {
    arithEncodeFixedWith(&encoder->coder, r, ((*blocks[n])[0] >> session->Al) & 1);
  }
  arithStoreRegisters(&encoder->coder, r);
  return true;
}

[[gnu::always_inline]] inline bool acFirstMcu(CompressSession* session, CoefBlock** blocks) {
  ArithEncoder* encoder = encoderOf(session);
  arithEncoderBeginMcu(session, encoder);
  ArithCodeRegisters r = arithLoadRegisters(&encoder->coder);
  encodeAcBand(session, encoder, r, *blocks[0], session->curCompInfo[0]->acTableNo, session->Ss, session->Se,
               session->Al, bandNonZeroMask(session, *blocks[0], session->Ss, session->Se, session->Al));
  arithStoreRegisters(&encoder->coder, r);
  return true;
}

// T.81 G.1.3.3: correction bits of known coefficients and newly non-zero ones.
[[gnu::always_inline]] inline bool acRefineMcu(CompressSession* session, CoefBlock** blocks) {
  ArithEncoder* encoder = encoderOf(session);
  arithEncoderBeginMcu(session, encoder);
  ArithCodeRegisters r = arithLoadRegisters(&encoder->coder);
  const CoefBlock& block = *blocks[0];
  uint8_t* stats = encoder->acStats[session->curCompInfo[0]->acTableNo];
  const int* natural = session->naturalOrder;
  const int ss = session->Ss;
  const int se = session->Se;
  const int al = session->Al;
  int ke = se; // last position non-zero at this stage
  while (ke >= ss && stageMagnitude(block[natural[ke]], al) == 0) {
    --ke;
  }
  int kex = ke; // last position non-zero at the previous stage (its end of band)
  while (kex >= ss && stageMagnitude(block[natural[kex]], al + 1) == 0) {
    --kex;
  }
  for (int k = ss - 1; k < ke;) { // k: the last position done
    uint8_t* bin = stats + 3 * k;
    if (k >= kex) {
      encode(encoder, r, bin, 0); // not the end of band
    }
    for (;;) {
      const Coef value = block[natural[++k]];
      if (stageMagnitude(value, al + 1) != 0) {
        encode(encoder, r, bin + 2, stageMagnitude(value, al) & 1); // correction bit
        break;
      }
      if (stageMagnitude(value, al) != 0) {
        encode(encoder, r, bin + 1, 1);
        arithEncodeFixedWith(&encoder->coder, r, value < 0 ? 1 : 0);
        break;
      }
      encode(encoder, r, bin + 1, 0);
      bin += 3;
    }
  }
  if (ke < se) {
    encode(encoder, r, stats + 3 * ke, 1); // end of band
  }
  arithStoreRegisters(&encoder->coder, r);
  return true;
}

// Built for any processor.
bool portableSequential(CompressSession* s, CoefBlock** b) { return sequentialMcu(s, b); }
bool portableDcFirst(CompressSession* s, CoefBlock** b) { return dcFirstMcu(s, b); }
bool portableDcRefine(CompressSession* s, CoefBlock** b) { return dcRefineMcu(s, b); }
bool portableAcFirst(CompressSession* s, CoefBlock** b) { return acFirstMcu(s, b); }
bool portableAcRefine(CompressSession* s, CoefBlock** b) { return acRefineMcu(s, b); }
constexpr ArithMcuVariants kPortable = {portableSequential, portableDcFirst, portableDcRefine, portableAcFirst,
                                        portableAcRefine};

#if QK_HAVE_BIT_MANIPULATION_BUILD
// Built for processors with BMI2 and LZCNT: their one-cycle leading-zero
// count and variable shifts shorten the chain from one decision to the next.
QK_BIT_MANIPULATION_BUILD bool fastSequential(CompressSession* s, CoefBlock** b) { return sequentialMcu(s, b); }
QK_BIT_MANIPULATION_BUILD bool fastDcFirst(CompressSession* s, CoefBlock** b) { return dcFirstMcu(s, b); }
QK_BIT_MANIPULATION_BUILD bool fastDcRefine(CompressSession* s, CoefBlock** b) { return dcRefineMcu(s, b); }
QK_BIT_MANIPULATION_BUILD bool fastAcFirst(CompressSession* s, CoefBlock** b) { return acFirstMcu(s, b); }
QK_BIT_MANIPULATION_BUILD bool fastAcRefine(CompressSession* s, CoefBlock** b) { return acRefineMcu(s, b); }
constexpr ArithMcuVariants kFast = {fastSequential, fastDcFirst, fastDcRefine, fastAcFirst, fastAcRefine};
#endif

} // namespace

const ArithMcuVariants& arithMcuVariants() {
#if QK_HAVE_BIT_MANIPULATION_BUILD
  if (cpuHasBitManipulation()) {
    return kFast;
  }
#endif
  return kPortable;
}

} // namespace codec
