// SPDX-License-Identifier: MIT
// Sequential Huffman MCU decoding (T.81 F.2.2.1 DC, F.2.2.2 AC), for block
// sizes 8 to 16 (fixed 8x8 bounds) and 1 to 7 (the scan's own order and bound).
#include "codec/decoder/huffman_decoder_private.h"

namespace codec::huffman {

namespace {

// Decodes and drops the AC coefficients of zig-zag positions k..lastK. False = suspended.
bool skipAc(DecompressSession* session, McuState& st, const DerivedHuffTable* table, int k, int lastK) {
  for (; k <= lastK; k++) {
    if (!ensureBits(session, st, kMaxMcuBits)) return false;
    int symbol = decodeSymbol(session, st, table);
    int run = symbol >> kRunShift;
    int size = symbol & kSizeMask;
    if (size != 0) {
      k += run;
      getBits(st, size);
    } else if (run == kZeroRun) {
      k += kZeroRun;
    } else {
      break;
    }
  }
  return true;
}

// One sequential MCU. kFixed8x8 uses the 8x8 order and bound 63 as constants.
template <bool kFixed8x8>
bool sequential(DecompressSession* session, McuState& st, CoefBlock** blocks, uint8_t& /*last*/) {
  HuffmanDecoder* d = decoderOf(session);
  const int* order = kFixed8x8 ? jpegNaturalOrder : session->naturalOrder;
  const int lastK = kFixed8x8 ? kDctSize2 - 1 : session->limSe;
  for (int b = 0; b < session->blocksInMcu; b++) {
    Coef* block = *blocks[b];
    const DerivedHuffTable* ac = d->acCurTables[b];
    const int limit = d->coefLimit[b];
    if (!ensureBits(session, st, kMaxMcuBits)) return false;
    int diff = receiveExtend(st, decodeSymbol(session, st, d->dcCurTables[b]));
    int k = 1;
    if (limit != 0) {
      int ci = session->mcuMembership[b];
      st.lastDcVal[ci] = wrapDc(st.lastDcVal[ci] + diff);
      block[0] = static_cast<Coef>(st.lastDcVal[ci]);
      bool ended = false;
      for (; k < limit; k++) {
        if (!ensureBits(session, st, kMaxMcuBits)) return false;
        const int32_t fast = peekFastAc(st, ac);
        if (fast != 0) {
          takeFastAc(st, fast);
          const int value = fast >> kFastValueShift;
          if (value == 0) { // end of block
            ended = true;
            break;
          }
          k += (fast >> kFastRunShift) & kFastRunMask;
          block[order[k]] = static_cast<Coef>(value);
          continue;
        }
        int symbol = decodeSymbol(session, st, ac);
        int run = symbol >> kRunShift;
        int size = symbol & kSizeMask;
        if (size != 0) {
          k += run;
          block[order[k]] = static_cast<Coef>(extendValue(getBits(st, size), size));
        } else if (run == kZeroRun) {
          k += kZeroRun;
        } else {
          ended = true;
          break;
        }
      }
      if (ended) continue;
    }
    if (!skipAc(session, st, ac, k, lastK)) return false;
  }
  return true;
}

} // namespace

const McuDecoders kSequential = {decodeMcuWith<sequential<true>>, decodeMcuRunWith<sequential<true>>};
const McuDecoders kSequentialSub = {decodeMcuWith<sequential<false>>, decodeMcuRunWith<sequential<false>>};

} // namespace codec::huffman
