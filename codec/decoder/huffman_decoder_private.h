// SPDX-License-Identifier: MIT
// Private state of the Huffman entropy decoder, shared by its source files
// (huffman_tables.cpp, huffman_bits.cpp, huffman_decoder.cpp,
// huffman_sequential.cpp, huffman_progressive.cpp). T.81 Annexes C, F.2.2, G.2.
#pragma once

#include <cstdint>

#include "codec/decoder/decompress_session.h"

namespace codec::huffman {

constexpr int kMaxCodeLength = 16;                  // longest Huffman code (T.81 C.2)
constexpr int kLookaheadBits = 8;                   // bits resolved by one table lookup
constexpr int kLookaheadSize = 1 << kLookaheadBits; // entries of the lookahead tables
constexpr int32_t kMaxCodeSentinel = 0xFFFFF;       // maxCode[17]: ends every code search
constexpr int kBufferBits = 64;                     // width of the bit buffer
constexpr int kFillLimit = kBufferBits - 8;         // a fill stops once more bits than this are held
constexpr int kMaxDcSymbol = 15;                    // largest DC magnitude category
constexpr int kMaxMcuBits = 32;                     // one symbol (<= 17 bits) plus its extra bits (<= 15)
constexpr int kRunShift = 4;                        // an AC symbol's high nibble is the zero run (or EOB run class)
constexpr int kSizeMask = 0x0F;                     // its low nibble the magnitude category
constexpr int kZeroRun = 15;                        // run 15 with size 0: sixteen zeros (ZRL)
constexpr int kEndOfBlock = 0x00;                   // run 0 with size 0: end of block (EOB, or an EOB run of 1)
constexpr int kSymbolIndexMask = 0xFF;              // keeps a corrupt code's symbol index inside the table
constexpr int kFastAcBits = 9;                      // bits resolved by one AC coefficient lookup
constexpr int kFastAcSize = 1 << kFastAcBits;       // entries of the AC coefficient table
constexpr int kFastLengthMask = 0xFF;               // fastAc entry: bits consumed (code + extra bits)
constexpr int kFastRunShift = 8;                    // fastAc entry: zero run, 4 bits
constexpr int kFastRunMask = 0x0F;
constexpr int kFastValueShift = 16; // fastAc entry: the coefficient value, signed

// Decoding tables derived from one HuffTable (T.81 F.2.2.3, Figure F.15).
struct DerivedHuffTable {
  int32_t maxCode[kMaxCodeLength + 2];   // [l] largest code of length l, -1 if none; [17] sentinel
  int32_t valOffset[kMaxCodeLength + 1]; // [l] symbol index of the first code of length l minus that code
  const HuffTable* table;                // the table these were built from
  int lookNbits[kLookaheadSize];         // code length starting with each 8-bit value, 0 if longer
  uint8_t lookSym[kLookaheadSize];       // symbol of that code
  int32_t fastAc[kFastAcSize];           // AC use: a whole coefficient (code, run, value) starting with
                                         // each 9-bit value when code and extra bits fit, the end-of-block
                                         // code alone (value 0), else 0
};

// The decoder record: the public operations followed by the private state.
struct HuffmanDecoder : EntropyDecoder {
  uint64_t getBuffer;                                // bit buffer; the next bit is bit 63, bits past bitsLeft are zero
  int bitsLeft;                                      // valid bits in getBuffer, zero padding included
  int padBits;                                       // zero bits appended after a marker ended the data
  uint32_t eobRun;                                   // blocks left in the current end-of-band run (progressive AC)
  int lastDcVal[kMaxCompsInScan];                    // DC predictor of each scan component
  bool insufficientData;                             // a marker has ended the data of this segment
  uint32_t restartsToGo;                             // MCUs left before the next restart marker
  DerivedHuffTable* derivedTables[kNumHuffTables];   // progressive: one per table number
  DerivedHuffTable* acDerivedTable;                  // progressive: table of the current AC scan
  DerivedHuffTable* dcDerivedTables[kNumHuffTables]; // sequential: DC tables by number
  DerivedHuffTable* acDerivedTables[kNumHuffTables]; // sequential: AC tables by number
  DerivedHuffTable* dcCurTables[kMaxBlocksInMcu];    // sequential: DC table of each MCU block
  DerivedHuffTable* acCurTables[kMaxBlocksInMcu];    // sequential: AC table of each MCU block
  int coefLimit[kMaxBlocksInMcu];                    // sequential: zig-zag coefficients stored per block
  // Progressive: per block of each component (row-major, widthInBlocks wide), a
  // bound on the zig-zag index of its last non-zero AC coefficient (0: none), so
  // a refinement scan passes blocks with nothing to refine without reading them.
  // Null until the component's first AC scan.
  uint8_t* lastNonZero[kMaxComponents];
  bool boundsKept; // false once AC coefficients were decoded outside a run: the bounds are void
};

// Working copy of everything one MCU changes; committed only when the MCU is done.
struct McuState {
  const uint8_t* nextByte;        // next unread source byte
  size_t bytesLeft;               // bytes left at nextByte
  uint64_t buffer;                // as HuffmanDecoder::getBuffer
  int bitsLeft;                   // as HuffmanDecoder::bitsLeft
  int padBits;                    // as HuffmanDecoder::padBits
  uint32_t eobRun;                // as HuffmanDecoder::eobRun
  int lastDcVal[kMaxCompsInScan]; // as HuffmanDecoder::lastDcVal
};

inline HuffmanDecoder* decoderOf(DecompressSession* session) {
  return static_cast<HuffmanDecoder*>(session->entropyDecoder);
}

// Tables (huffman_tables.cpp).
// Builds (or rebuilds) the derived table of DC or AC slot tableNo in slots[tableNo].
DerivedHuffTable* buildDerivedTable(DecompressSession* session, bool isDc, int tableNo,
                                    DerivedHuffTable* slots[kNumHuffTables]);
// Zig-zag index of the coefficient at (row, col) in the scan's natural order, limited to limSe.
int zigzagIndexOf(const DecompressSession* session, int row, int col);

// Bit input (huffman_bits.cpp).
void loadState(DecompressSession* session, McuState& st);
void commitState(DecompressSession* session, const McuState& st);
// Refills st to more than kFillLimit bits; false when the source suspends before `need` bits are held.
bool fillBits(DecompressSession* session, McuState& st, int need);
// Decodes a code longer than the lookahead; st must hold at least kMaxCodeLength + 1 bits.
int decodeSlow(DecompressSession* session, McuState& st, const DerivedHuffTable* table);
// Empties the bit buffer, counting its whole unused data bytes as discarded.
void discardBuffer(DecompressSession* session);

// Makes sure st holds at least `need` bits; false = suspended.
inline bool ensureBits(DecompressSession* session, McuState& st, int need) {
  return st.bitsLeft >= need || fillBits(session, st, need);
}

// Takes n (1..31) bits.
inline uint32_t getBits(McuState& st, int n) {
  uint32_t v = static_cast<uint32_t>(st.buffer >> (kBufferBits - n));
  st.buffer <<= n;
  st.bitsLeft -= n;
  return v;
}

// The whole-coefficient entry of fastAc for the next bits (0: none).
inline int32_t peekFastAc(const McuState& st, const DerivedHuffTable* table) {
  return table->fastAc[st.buffer >> (kBufferBits - kFastAcBits)];
}

// Consumes the bits of a fastAc entry.
inline void takeFastAc(McuState& st, int32_t fast) {
  const int bits = fast & kFastLengthMask;
  st.buffer <<= bits;
  st.bitsLeft -= bits;
}

// Decodes one symbol; st must hold at least kMaxCodeLength + 1 bits.
inline int decodeSymbol(DecompressSession* session, McuState& st, const DerivedHuffTable* table) {
  int look = static_cast<int>(st.buffer >> (kBufferBits - kLookaheadBits));
  int nbits = table->lookNbits[look];
  if (nbits != 0) {
    st.buffer <<= nbits;
    st.bitsLeft -= nbits;
    return table->lookSym[look];
  }
  return decodeSlow(session, st, table);
}

// T.81 F.2.2.1 (Figure F.12): s additional bits r as a signed value.
inline int extendValue(uint32_t r, int s) {
  int v = static_cast<int>(r);
  return v < (1 << (s - 1)) ? v - (1 << s) + 1 : v;
}

// Reads s extra bits (s may be 0) and gives the signed value.
inline int receiveExtend(McuState& st, int s) { return s == 0 ? 0 : extendValue(getBits(st, s), s); }

// Keeps a DC predictor in 16 bits: stored coefficients wrap the same way,
// and a long run of corrupt differences cannot overflow.
inline int wrapDc(int value) { return static_cast<int16_t>(value); }

// Sequential and progressive MCU decoders (huffman_sequential.cpp,
// huffman_progressive.cpp): decodeMcu and decodeMcuRun of each kind of scan.
struct McuDecoders {
  bool (*decodeMcu)(DecompressSession* session, CoefBlock** blocks);
  uint32_t (*decodeMcuRun)(DecompressSession* session, CoefBlock* blocks, uint32_t count, size_t firstBlock);
};
extern const McuDecoders kSequential;    // 8x8 and larger blocks (T.81 F.2.2)
extern const McuDecoders kSequentialSub; // blocks of 1x1 to 7x7
extern const McuDecoders kDcFirst;       // T.81 G.1.2.1
extern const McuDecoders kDcRefine;
extern const McuDecoders kAcFirst; // T.81 G.1.2.2
extern const McuDecoders kAcRefine;

// The common frame of every decodeMcu: restart handling before, padding check and
// restart count after. Returns false when the restart marker read suspends.
bool beginMcu(DecompressSession* session);
void endMcu(DecompressSession* session, McuState& st);

// An MCU used bits past the end of the segment's data: warns once, and the
// rest of the segment is skipped.
void notePastData(DecompressSession* session, McuState& st);

// The padding check of endMcu.
inline void notePadding(DecompressSession* session, McuState& st) {
  if (st.bitsLeft < st.padBits) notePastData(session, st);
}

// The body of one MCU, from st into blocks; false = suspended. `last` is the
// lastNonZero bound of a one-block MCU of an AC scan (a scratch value elsewhere).
using McuBody = bool (*)(DecompressSession* session, McuState& st, CoefBlock** blocks, uint8_t& last);

// A lastNonZero bound that limits nothing.
constexpr uint8_t kNoBound = kDctSize2 - 1;

// decodeMcu from a body: the body is skipped once the segment's data has
// ended unless kAlwaysRuns (DC refinement reads padding bits as data too).
// The block's place is unknown here: an AC scan voids the lastNonZero bounds.
template <McuBody kBody, bool kAlwaysRuns = false>
bool decodeMcuWith(DecompressSession* session, CoefBlock** blocks) {
  if (!beginMcu(session)) return false;
  HuffmanDecoder* d = decoderOf(session);
  if (session->progressiveMode && session->Ss != 0) d->boundsKept = false;
  McuState st;
  loadState(session, st);
  uint8_t scratch = kNoBound;
  if ((kAlwaysRuns || !d->insufficientData) && !kBody(session, st, blocks, scratch)) return false;
  endMcu(session, st);
  return true;
}

// The lastNonZero bounds of the run's blocks from firstBlock on, or null
// when the scan keeps none (sequential and DC scans, or bounds voided).
inline uint8_t* boundsOfRun(DecompressSession* session, size_t firstBlock) {
  HuffmanDecoder* d = decoderOf(session);
  if (!session->progressiveMode || session->Ss == 0 || !d->boundsKept) return nullptr;
  return d->lastNonZero[session->curCompInfo[0]->componentIndex] + firstBlock;
}

// decodeMcuRun from a body: the MCUs between two restart markers share one
// working state, committed when the stretch ends or before an MCU suspends.
// With kSkipsBounded, blocks of an end-of-band run whose bound lies below the
// band (nothing of them to refine) are passed without running the body.
template <McuBody kBody, bool kAlwaysRuns = false, bool kSkipsBounded = false>
uint32_t decodeMcuRunWith(DecompressSession* session, CoefBlock* blocks, uint32_t count, size_t firstBlock) {
  HuffmanDecoder* d = decoderOf(session);
  uint8_t* bounds = boundsOfRun(session, firstBlock);
  const int ss = session->Ss;
  uint32_t done = 0;
  while (done < count) {
    if (!beginMcu(session)) return done;
    uint32_t stretch = count - done;
    if (session->restartInterval != 0 && d->restartsToGo < stretch) stretch = d->restartsToGo;
    McuState st;
    loadState(session, st);
    const uint32_t start = done;
    bool suspended = false;
    for (const uint32_t end = done + stretch; done < end; done++) {
      if (kSkipsBounded && bounds != nullptr && !d->insufficientData && st.eobRun > 0 && bounds[done] < ss) {
        do { // no bit read: nothing to undo, and one padding check stands for all
          st.eobRun--;
          done++;
        } while (st.eobRun > 0 && done < end && bounds[done] < ss);
        notePadding(session, st);
        if (done == end) break;
      }
      const McuState before = st;
      CoefBlock* block = blocks + done;
      uint8_t scratch = kNoBound;
      uint8_t& last = bounds != nullptr ? bounds[done] : scratch;
      if ((kAlwaysRuns || !d->insufficientData) && !kBody(session, st, &block, last)) {
        st = before;
        suspended = true;
        break;
      }
      notePadding(session, st);
    }
    if (session->restartInterval != 0) d->restartsToGo -= done - start;
    commitState(session, st);
    if (suspended) return done;
  }
  return done;
}

} // namespace codec::huffman
