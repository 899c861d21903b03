// SPDX-License-Identifier: MIT
// Private parts of the Huffman entropy encoder, shared by its sequential,
// progressive and table-building source files.
#pragma once

#include <cstdint>

#include "codec/encoder/compress_session.h"

namespace codec::huffenc {

constexpr int kNumSymbols = 256;                               // symbols of one Huffman table
constexpr int kStatCount = 257;                                // symbol counts plus the reserved pseudo-symbol
constexpr int kMaxCodeLength = 16;                             // longest code a DHT can carry (T.81 B.2.4.2)
constexpr int kMaxDcSymbol = 15;                               // DC symbols are magnitude categories 0..15
constexpr int kMaxDcCategory = 11;                             // DC difference categories of 8-bit samples
constexpr int kMaxAcCategory = 10;                             // AC value categories of 8-bit samples
constexpr int kSymbolEob = 0x00;                               // end of block
constexpr int kSymbolZrl = 0xF0;                               // run of 16 zeros
constexpr int kMaxZeroRun = 15;                                // longest run a run/size symbol holds
constexpr int kMaxEobRun = 0x7FFF;                             // longest EOB run (T.81 G.1.2.2)
constexpr int kMaxEobRunCategory = 14;                         // largest EOBn symbol index
constexpr int kCorrectionBufferSize = 1000;                    // buffered refinement bits
constexpr int kMaxCorrectionBits = kCorrectionBufferSize - 63; // flush once past this (937)
constexpr int kMarkerRst0 = 0xD0;                              // first restart marker code
constexpr int kNumRestartMarkers = 8;                          // RST0..RST7

using SymbolCounts = int64_t[kStatCount]; // frequencies by symbol, [256] for table generation

// For each row of a block and each pattern of non-zero columns in it, the
// zig-zag positions 1..limSe those coefficients take (bit k = position k).
using ZigzagMaskTable = uint64_t[kDctSize][256];

// Code and length of every symbol of one table (T.81 Annex C).
struct DerivedHuffTable {
  uint32_t code[kNumSymbols]; // code bits, right-aligned
  uint8_t size[kNumSymbols];  // code length; 0 = symbol has no code
};

// Bit accumulator and output window. Bits enter at the bottom of `bits`;
// whenever 32 or more are pending the top 32 go out as four bytes.
struct BitSink {
  uint64_t bits; // pending bits, the newest in the low end
  int count;     // number of pending bits, below 32 between puts
  uint8_t* next; // next free byte of the destination window
  size_t free;   // free bytes in the window
};

// Private state of the Huffman encoder module.
struct HuffmanEncoder : EntropyEncoder {
  BitSink sink;                                // committed bit state (window kept in the destination)
  int lastDcVal[kMaxCompsInScan];              // DC prediction per scan component
  uint32_t restartsToGo;                       // MCUs left in the current restart interval
  int nextRestartNum;                          // number of the next RST marker, 0..7
  DerivedHuffTable* dcDerived[kNumHuffTables]; // DC code tables by slot, made on demand
  DerivedHuffTable* acDerived[kNumHuffTables]; // AC code tables by slot, made on demand
  int64_t* dcCounts[kNumHuffTables];           // DC statistics by slot, made on demand
  int64_t* acCounts[kNumHuffTables];           // AC statistics by slot, made on demand
  bool gatherStatistics;                       // the current pass only counts symbols
  ZigzagMaskTable* zigzagMasks;                // sequential: non-zero maps for the block size, made per pass
  int acTableNo;                               // progressive: AC slot of the scan
  uint32_t eobRun;                             // progressive: blocks in the pending EOB run
  int correctionCount;                         // progressive: bits in correctionBits
  uint8_t* correctionBits;                     // progressive: buffered refinement bits, one per byte
};

inline HuffmanEncoder* encoderOf(CompressSession* session) {
  return static_cast<HuffmanEncoder*>(session->entropyEncoder);
}

// Restart bookkeeping after an MCU (T.81 F.1.2.3 / E.1.4).
inline void countRestart(CompressSession* session, HuffmanEncoder* enc) {
  if (session->restartInterval == 0) return;
  if (enc->restartsToGo == 0) {
    enc->restartsToGo = session->restartInterval;
    enc->nextRestartNum = (enc->nextRestartNum + 1) % kNumRestartMarkers;
  }
  --enc->restartsToGo;
}

// Builds the code table of DC (isDc) or AC slot `slot`, filling an empty
// slot with the standard table first (T.81 Annex C, K.3).
void makeDerivedTable(CompressSession* session, bool isDc, int slot, DerivedHuffTable** table);
// Replaces `table`'s counts and symbols by an optimal code for `counts`
// (T.81 Annex K.2); the counts are destroyed.
void generateOptimalTable(CompressSession* session, HuffTable* table, int64_t* counts);

// Progressive variants: picks the encodeMcu operation for the current scan
// and clears the EOB run and correction bits.
void startProgressivePass(CompressSession* session);
// Writes (or, in a statistics pass, counts) the pending EOB run and correction bits.
void finishProgressivePass(CompressSession* session);

} // namespace codec::huffenc
