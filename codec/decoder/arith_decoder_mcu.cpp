// SPDX-License-Identifier: MIT
// Arithmetic entropy decoder: the decodeMcu variants and the value models of
// T.81 F.1.4.4 (sequential) and G.1.3 (progressive), decoded per F.2.4 and G.2.
#include <cstdint>

#include "codec/common/arith_statistics.h"
#include "codec/decoder/arith_decoder.h"

namespace codec {

namespace {

constexpr int kBadMagnitude = 0x8000; // a category this large cannot occur in valid data

ArithDecoder* decoderOf(DecompressSession* session) { return static_cast<ArithDecoder*>(session->entropyDecoder); }

// The registers are taken out of the core for an MCU and put back after it.
[[gnu::always_inline]] inline int decode(ArithDecoder* decoder, ArithDecodeRegisters& r, uint8_t* bin) {
  return arithDecodeWith(&decoder->coder, r, bin);
}

// Reads the magnitude category and bits that follow a first category decision
// of 1 at `bin` (T.81 F.2.4.3.1, Figures F.20 and F.21). `m` enters as the
// category reached so far; false on a category that cannot occur.
[[gnu::always_inline]] inline bool decodeMagnitude(ArithDecoder* decoder, ArithDecodeRegisters& r, uint8_t* bin, int& m,
                                                   int& value) {
  while (decode(decoder, r, bin) != 0) {
    m <<= 1;
    if (m == kBadMagnitude) {
      return false;
    }
    ++bin;
  }
  value = m;
  bin += kMagnitudeBitsOffset;
  for (int bit = m >> 1; bit != 0; bit >>= 1) {
    if (decode(decoder, r, bin) != 0) {
      value |= bit;
    }
  }
  return true;
}

// One DC difference with its conditioning (T.81 F.1.4.4.1, F.2.4.1);
// false on a decoding error.
[[gnu::always_inline]] inline bool decodeDcDiff(DecompressSession* session, ArithDecoder* decoder,
                                                ArithDecodeRegisters& r, int ci, int& diff) {
  const int table = session->curCompInfo[ci]->dcTableNo;
  uint8_t* stats = decoder->dcStats[table];
  uint8_t* s0 = stats + decoder->dcContext[ci];
  if (decode(decoder, r, s0) == 0) {
    decoder->dcContext[ci] = kContextZero;
    diff = 0;
    return true;
  }
  const int sign = decode(decoder, r, s0 + kDcSignOffset);
  uint8_t* bin = s0 + kDcCategoryOffset + sign;
  int m = decode(decoder, r, bin);
  int value = 0;
  if (m != 0 && !decodeMagnitude(decoder, r, stats + kDcCategoryBins, m, value)) {
    return false;
  }
  if (m < (1 << session->arithDcL[table]) >> 1) {
    decoder->dcContext[ci] = kContextZero;
  } else if (m > (1 << session->arithDcU[table]) >> 1) {
    decoder->dcContext[ci] = kContextLarge + kContextSignStep * sign;
  } else {
    decoder->dcContext[ci] = kContextSmall + kContextSignStep * sign;
  }
  diff = sign != 0 ? -(value + 1) : value + 1;
  return true;
}

// Adds a DC difference to the component's prediction; the prediction wraps
// like the 16-bit coefficient it feeds, so damaged data cannot overflow it.
int nextDcValue(ArithDecoder* decoder, int ci, int diff) {
  decoder->lastDcVal[ci] = static_cast<int16_t>(decoder->lastDcVal[ci] + diff);
  return decoder->lastDcVal[ci];
}

// AC values of zig-zag positions first..last, scaled by 2^al (T.81 F.1.4.4.2,
// F.2.4.2, G.1.3.2); false on a decoding error.
[[gnu::always_inline]] inline bool decodeAcBand(DecompressSession* session, ArithDecoder* decoder,
                                                ArithDecodeRegisters& r, CoefBlock& block, int table, int first,
                                                int last, int al) {
  uint8_t* stats = decoder->acStats[table];
  const int kx = session->arithAcK[table];
  for (int k = first - 1; k < last;) { // k: the last position done
    uint8_t* bin = stats + 3 * k;
    if (decode(decoder, r, bin) != 0) {
      break; // end of block
    }
    for (;;) {
      ++k;
      if (decode(decoder, r, bin + 1) != 0) {
        break;
      }
      bin += 3;
      if (k >= last) {
        return false; // zeros ran past the end of the band
      }
    }
    const int sign = decode(decoder, r, decoder->fixedBin);
    bin += 2;
    int m = decode(decoder, r, bin);
    int value = m;
    if (m != 0 && decode(decoder, r, bin) != 0) {
      m <<= 1;
      if (!decodeMagnitude(decoder, r, stats + (k <= kx ? kAcLowCategoryBins : kAcHighCategoryBins), m, value)) {
        return false;
      }
    }
    const int coef = sign != 0 ? -(value + 1) : value + 1;
    block[session->naturalOrder[k]] = static_cast<Coef>(coef * (1 << al));
  }
  return true;
}

// T.81 F.2.4: the DC differences and AC values of the MCU's blocks; false on bad data.
[[gnu::always_inline]] inline bool sequentialMcu(DecompressSession* session, ArithDecoder* decoder,
                                                 ArithDecodeRegisters& r, CoefBlock** blocks) {
  for (int n = 0; n < session->blocksInMcu; ++n) {
    CoefBlock& block = *blocks[n];
    const int ci = session->mcuMembership[n];
    int diff = 0;
    if (!decodeDcDiff(session, decoder, r, ci, diff)) {
      return false;
    }
    block[0] = static_cast<Coef>(nextDcValue(decoder, ci, diff));
    if (session->limSe != 0 &&
        !decodeAcBand(session, decoder, r, block, session->curCompInfo[ci]->acTableNo, 1, session->limSe, 0)) {
      return false;
    }
  }
  return true;
}

// T.81 G.1.3.1, G.2: first DC scan.
[[gnu::always_inline]] inline bool dcFirstMcu(DecompressSession* session, ArithDecoder* decoder,
                                              ArithDecodeRegisters& r, CoefBlock** blocks) {
  for (int n = 0; n < session->blocksInMcu; ++n) {
    const int ci = session->mcuMembership[n];
    int diff = 0;
    if (!decodeDcDiff(session, decoder, r, ci, diff)) {
      return false;
    }
    (*blocks[n])[0] = static_cast<Coef>(nextDcValue(decoder, ci, diff) * (1 << session->Al));
  }
  return true;
}

// T.81 G.1.3.1: DC refinement, one bit per block in the fixed state.
[[gnu::always_inline]] inline bool dcRefineMcu(DecompressSession* session, ArithDecoder* decoder,
                                               ArithDecodeRegisters& r, CoefBlock** blocks) {
  for (int n = 0; n < session->blocksInMcu; ++n) {
    if (decode(decoder, r, decoder->fixedBin) != 0) {
      (*blocks[n])[0] = static_cast<Coef>((*blocks[n])[0] | (1 << session->Al));
    }
  }
  return true;
}

// T.81 G.1.3.2: first scan of an AC band.
[[gnu::always_inline]] inline bool acFirstMcu(DecompressSession* session, ArithDecoder* decoder,
                                              ArithDecodeRegisters& r, CoefBlock** blocks) {
  return decodeAcBand(session, decoder, r, *blocks[0], session->curCompInfo[0]->acTableNo, session->Ss, session->Se,
                      session->Al);
}

// T.81 G.1.3.3: correction bits of known coefficients and newly non-zero ones.
[[gnu::always_inline]] inline bool acRefineMcu(DecompressSession* session, ArithDecoder* decoder,
                                               ArithDecodeRegisters& r, CoefBlock** blocks) {
  CoefBlock& block = *blocks[0];
  uint8_t* stats = decoder->acStats[session->curCompInfo[0]->acTableNo];
  const int* natural = session->naturalOrder;
  const int se = session->Se;
  const int p1 = 1 << session->Al;
  const int m1 = -p1;
  int kex = se; // end of band of the previous stage
  while (kex > 0 && block[natural[kex]] == 0) {
    --kex;
  }
  for (int k = session->Ss - 1; k < se;) { // k: the last position done
    uint8_t* bin = stats + 3 * k;
    if (k >= kex && decode(decoder, r, bin) != 0) {
      break; // end of band
    }
    for (;;) {
      Coef& coef = block[natural[++k]];
      if (coef != 0) {
        if (decode(decoder, r, bin + 2) != 0) {
          coef = static_cast<Coef>(coef + (coef >= 0 ? p1 : m1));
        }
        break;
      }
      if (decode(decoder, r, bin + 1) != 0) {
        coef = static_cast<Coef>(decode(decoder, r, decoder->fixedBin) != 0 ? m1 : p1);
        break;
      }
      bin += 3;
      if (k >= se) {
        return false; // zeros ran past the end of the band
      }
    }
  }
  return true;
}

// Runs one of the bodies above with the registers taken out of the core, and
// enters the error state on bad data.
template <bool (*kBody)(DecompressSession*, ArithDecoder*, ArithDecodeRegisters&, CoefBlock**)>
bool decodeMcuWith(DecompressSession* session, CoefBlock** blocks) {
  ArithDecoder* decoder = decoderOf(session);
  if (!arithBeginMcu(session, decoder)) {
    return true;
  }
  ArithDecodeRegisters r = decoder->coder.registers;
  const bool good = kBody(session, decoder, r, blocks);
  decoder->coder.registers = r;
  if (!good) {
    arithDataError(session, decoder);
  }
  return true;
}

} // namespace

bool arithDecodeMcuSequential(DecompressSession* session, CoefBlock** blocks) {
  return decodeMcuWith<sequentialMcu>(session, blocks);
}
bool arithDecodeMcuDcFirst(DecompressSession* session, CoefBlock** blocks) {
  return decodeMcuWith<dcFirstMcu>(session, blocks);
}
bool arithDecodeMcuDcRefine(DecompressSession* session, CoefBlock** blocks) {
  return decodeMcuWith<dcRefineMcu>(session, blocks);
}
bool arithDecodeMcuAcFirst(DecompressSession* session, CoefBlock** blocks) {
  return decodeMcuWith<acFirstMcu>(session, blocks);
}
bool arithDecodeMcuAcRefine(DecompressSession* session, CoefBlock** blocks) {
  return decodeMcuWith<acRefineMcu>(session, blocks);
}

} // namespace codec
