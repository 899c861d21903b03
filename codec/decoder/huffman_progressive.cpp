// SPDX-License-Identifier: MIT
// Progressive Huffman MCU decoding (T.81 G.2): DC first and refinement scans
// (G.1.2.1) and AC first and refinement scans (G.1.2.2, G.1.2.3).
#include "codec/decoder/huffman_decoder_private.h"

namespace codec::huffman {

namespace {

// T.81 G.1.2.2: the EOBn symbol of class r starts a run of 2^r + (r extra bits) blocks.
uint32_t readEobRun(McuState& st, int r) {
  uint32_t run = uint32_t{1} << r;
  if (r != 0) run += getBits(st, r);
  return run;
}

// One correction bit for an already non-zero coefficient (T.81 G.1.2.3): a set bit
// adds 2^Al away from zero, unless that bit is already present (a repeated MCU).
inline void refineNonZero(McuState& st, Coef& coef, int p1) {
  if (getBits(st, 1) != 0 && (coef & p1) == 0) coef = static_cast<Coef>(coef >= 0 ? coef + p1 : coef - p1);
}

// T.81 G.1.2.1: DC first scan; differences shifted left by Al.
bool dcFirst(DecompressSession* session, McuState& st, CoefBlock** blocks, uint8_t& /*last*/) {
  HuffmanDecoder* d = decoderOf(session);
  for (int b = 0; b < session->blocksInMcu; b++) {
    int ci = session->mcuMembership[b];
    const DerivedHuffTable* table = d->derivedTables[session->curCompInfo[ci]->dcTableNo];
    if (!ensureBits(session, st, kMaxMcuBits)) return false;
    int diff = receiveExtend(st, decodeSymbol(session, st, table));
    st.lastDcVal[ci] = wrapDc(st.lastDcVal[ci] + diff);
    (*blocks[b])[0] = static_cast<Coef>(st.lastDcVal[ci] * (1 << session->Al));
  }
  return true;
}

// T.81 G.1.2.1: DC refinement; one bit per block. Runs on padding bits as well.
bool dcRefine(DecompressSession* session, McuState& st, CoefBlock** blocks, uint8_t& /*last*/) {
  const int p1 = 1 << session->Al;
  for (int b = 0; b < session->blocksInMcu; b++) {
    if (!ensureBits(session, st, 1)) return false;
    if (getBits(st, 1) != 0) (*blocks[b])[0] = static_cast<Coef>((*blocks[b])[0] | p1);
  }
  return true;
}

// Raises a block's lastNonZero bound to zig-zag index k.
inline void raiseBound(uint8_t& last, int k) {
  if (k > last) last = static_cast<uint8_t>(k);
}

// T.81 G.1.2.2: AC first scan of one block, with end-of-band runs.
bool acFirst(DecompressSession* session, McuState& st, CoefBlock** blocks, uint8_t& last) {
  if (st.eobRun > 0) {
    st.eobRun--;
    return true;
  }
  Coef* block = *blocks[0];
  const int* order = session->naturalOrder;
  const DerivedHuffTable* table = decoderOf(session)->acDerivedTable;
  const int al = session->Al;
  for (int k = session->Ss; k <= session->Se; k++) {
    if (!ensureBits(session, st, kMaxMcuBits)) return false;
    const int32_t fast = peekFastAc(st, table);
    if (fast != 0) {
      takeFastAc(st, fast);
      const int value = fast >> kFastValueShift;
      if (value == 0) break; // an end-of-band run of this block alone
      k += (fast >> kFastRunShift) & kFastRunMask;
      block[order[k]] = static_cast<Coef>(value * (1 << al));
      raiseBound(last, k);
      continue;
    }
    int symbol = decodeSymbol(session, st, table);
    int run = symbol >> kRunShift;
    int size = symbol & kSizeMask;
    if (size != 0) {
      k += run;
      block[order[k]] = static_cast<Coef>(extendValue(getBits(st, size), size) * (1 << al));
      raiseBound(last, k);
    } else if (run == kZeroRun) {
      k += kZeroRun;
    } else {
      st.eobRun = readEobRun(st, run) - 1;
      break;
    }
  }
  return true;
}

// T.81 G.1.2.3: AC refinement of one block. Coefficients made non-zero here are
// undone when the MCU suspends; correction bits are recognised on the retry
// (the block's bound may stay raised: a bound only has to be high enough).
bool acRefine(DecompressSession* session, McuState& st, CoefBlock** blocks, uint8_t& last) {
  Coef* block = *blocks[0];
  const int* order = session->naturalOrder;
  const int se = session->Se;
  const int p1 = 1 << session->Al;
  int newNonZero[kDctSize2];
  int newCount = 0;
  auto suspend = [&]() {
    while (newCount > 0) block[newNonZero[--newCount]] = 0;
    return false;
  };
  int k = session->Ss;
  if (st.eobRun == 0) {
    const DerivedHuffTable* table = decoderOf(session)->acDerivedTable;
    for (; k <= se; k++) {
      if (!ensureBits(session, st, kMaxMcuBits)) return suspend();
      int symbol = decodeSymbol(session, st, table);
      int run = symbol >> kRunShift;
      int size = symbol & kSizeMask;
      int value = 0;
      if (size != 0) {
        if (size != 1) warn(session, kWarnHuffBadCode);
        value = getBits(st, 1) != 0 ? p1 : -p1;
      } else if (run != kZeroRun) {
        st.eobRun = readEobRun(st, run);
        break;
      }
      // Walk to the run+1-th zero position, refining non-zero ones on the way.
      for (; k <= se; k++) {
        Coef& coef = block[order[k]];
        if (coef != 0) {
          if (!ensureBits(session, st, 1)) return suspend();
          refineNonZero(st, coef, p1);
        } else if (--run < 0) {
          break;
        }
      }
      if (value != 0) {
        int pos = order[k];
        block[pos] = static_cast<Coef>(value);
        newNonZero[newCount++] = pos;
        raiseBound(last, k);
      }
    }
  }
  if (st.eobRun > 0) {
    // The rest of the band is in an end-of-band run: correction bits only, for
    // the non-zero coefficients, none of which lies past the block's bound.
    for (const int end = se < last ? se : last; k <= end; k++) {
      Coef& coef = block[order[k]];
      if (coef != 0) {
        if (!ensureBits(session, st, 1)) return suspend();
        refineNonZero(st, coef, p1);
      }
    }
    st.eobRun--;
  }
  return true;
}

} // namespace

const McuDecoders kDcFirst = {decodeMcuWith<dcFirst>, decodeMcuRunWith<dcFirst>};
const McuDecoders kDcRefine = {decodeMcuWith<dcRefine, true>, decodeMcuRunWith<dcRefine, true>};
const McuDecoders kAcFirst = {decodeMcuWith<acFirst>, decodeMcuRunWith<acFirst>};
const McuDecoders kAcRefine = {decodeMcuWith<acRefine>, decodeMcuRunWith<acRefine, false, true>};

} // namespace codec::huffman
