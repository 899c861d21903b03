// SPDX-License-Identifier: MIT
// Huffman entropy encoder: module set-up, pass control and sequential coding
// (T.81 F.1.2); progressive coding lives in huffman_progressive_encoder.cpp.
#include <bit>
#include <cstring>
#include <new>

#include "codec/common/memory_manager.h"
#include "codec/encoder/huffman_bit_sink.h"
#include "codec/encoder/huffman_block_scan.h"
#include "codec/encoder/huffman_encoder_internal.h"

namespace codec::huffenc {
namespace {

// What every block of a sequential pass needs besides its tables.
struct BlockContext {
  const ZigzagMaskTable* masks; // non-zero row patterns to zig-zag positions
  const int* order;             // zig-zag position -> natural position
  int limSe;                    // last zig-zag position coded
};

inline BlockContext blockContext(CompressSession* session) {
  return {encoderOf(session)->zigzagMasks, session->naturalOrder, session->limSe};
}

// Writes a symbol's code followed by `extraSize` extra bits.
[[gnu::always_inline]] inline bool putSymbol(CompressSession* session, BitSink& sink, const DerivedHuffTable* table,
                                             int symbol, uint32_t extra, int extraSize) {
  const int size = table->size[symbol];
  if (size == 0) fatal(session, kHuffMissingCode);
  return putBits(session, sink, (table->code[symbol] << extraSize) | extra, size + extraSize);
}

// One block, sequential output (T.81 F.1.2.1, F.1.2.2).
[[gnu::always_inline]] inline bool encodeBlock(CompressSession* session, const BlockContext& context, BitSink& sink,
                                               const Coef* block, int lastDc, const DerivedHuffTable* dc,
                                               const DerivedHuffTable* ac) {
  const int diff = block[0] - lastDc;
  const int dcCategory = magnitudeCategory(diff);
  if (dcCategory > kMaxDcCategory) fatal(session, kBadDctCoef);
  if (!putSymbol(session, sink, dc, dcCategory, magnitudeBits(diff, dcCategory), dcCategory)) return false;

  uint64_t nonZero = zigzagNonZeroMask(*context.masks, block);
  int previous = 0;
  while (nonZero != 0) {
    const int k = std::countr_zero(nonZero);
    nonZero &= nonZero - 1;
    int run = k - previous - 1;
    for (; run > kMaxZeroRun; run -= kMaxZeroRun + 1)
      if (!putSymbol(session, sink, ac, kSymbolZrl, 0, 0)) return false;
    const int value = block[context.order[k]];
    const int category = magnitudeCategory(value);
    if (category > kMaxAcCategory) fatal(session, kBadDctCoef);
    if (!putSymbol(session, sink, ac, (run << 4) + category, magnitudeBits(value, category), category)) return false;
    previous = k;
  }
  if (previous < context.limSe) return putSymbol(session, sink, ac, kSymbolEob, 0, 0);
  return true;
}

// One block, statistics: the symbols encodeBlock would write.
[[gnu::always_inline]] inline void countBlock(CompressSession* session, const BlockContext& context, const Coef* block,
                                              int lastDc, int64_t* dc, int64_t* ac) {
  const int dcCategory = magnitudeCategory(block[0] - lastDc);
  if (dcCategory > kMaxDcCategory) fatal(session, kBadDctCoef);
  ++dc[dcCategory];

  uint64_t nonZero = zigzagNonZeroMask(*context.masks, block);
  int previous = 0;
  while (nonZero != 0) {
    const int k = std::countr_zero(nonZero);
    nonZero &= nonZero - 1;
    const int run = k - previous - 1;
    ac[kSymbolZrl] += run / (kMaxZeroRun + 1);
    const int category = magnitudeCategory(block[context.order[k]]);
    if (category > kMaxAcCategory) fatal(session, kBadDctCoef);
    ++ac[((run & kMaxZeroRun) << 4) + category];
    previous = k;
  }
  if (previous < context.limSe) ++ac[kSymbolEob];
}

// encodeMcu, sequential output: codes on a working copy and commits at the end.
bool encodeMcuSequential(CompressSession* session, CoefBlock** blocks) {
  HuffmanEncoder* enc = encoderOf(session);
  const BlockContext context = blockContext(session);
  BitSink sink = enc->sink;
  loadWindow(session, sink);
  int lastDc[kMaxCompsInScan];
  std::memcpy(lastDc, enc->lastDcVal, sizeof lastDc);

  if (session->restartInterval != 0 && enc->restartsToGo == 0) {
    if (!emitRestart(session, sink, enc->nextRestartNum)) return false;
    std::memset(lastDc, 0, sizeof lastDc);
  }
  for (int b = 0; b < session->blocksInMcu; ++b) {
    const int ci = session->mcuMembership[b];
    const ComponentInfo* comp = session->curCompInfo[ci];
    const Coef* block = *blocks[b];
    if (!encodeBlock(session, context, sink, block, lastDc[ci], enc->dcDerived[comp->dcTableNo],
                     enc->acDerived[comp->acTableNo]))
      return false;
    lastDc[ci] = block[0];
  }

  enc->sink = sink;
  storeWindow(session, sink);
  std::memcpy(enc->lastDcVal, lastDc, sizeof lastDc);
  countRestart(session, enc);
  return true;
}

// encodeMcu, sequential statistics.
bool encodeMcuSequentialStats(CompressSession* session, CoefBlock** blocks) {
  HuffmanEncoder* enc = encoderOf(session);
  const BlockContext context = blockContext(session);
  if (session->restartInterval != 0 && enc->restartsToGo == 0) std::memset(enc->lastDcVal, 0, sizeof enc->lastDcVal);
  for (int b = 0; b < session->blocksInMcu; ++b) {
    const int ci = session->mcuMembership[b];
    const ComponentInfo* comp = session->curCompInfo[ci];
    const Coef* block = *blocks[b];
    countBlock(session, context, block, enc->lastDcVal[ci], enc->dcCounts[comp->dcTableNo],
               enc->acCounts[comp->acTableNo]);
    enc->lastDcVal[ci] = block[0];
  }
  countRestart(session, enc);
  return true;
}

// finishPass of an output pass: pending EOB run (progressive), then the bits.
void finishOutputPass(CompressSession* session) {
  HuffmanEncoder* enc = encoderOf(session);
  if (session->progressiveMode) finishProgressivePass(session);
  BitSink sink = enc->sink;
  loadWindow(session, sink);
  if (!flushBits(session, sink)) fatal(session, kCantSuspend);
  enc->sink = sink;
  storeWindow(session, sink);
}

// finishPass of a statistics pass: optimal tables for every slot the scan used (T.81 K.2).
void finishStatisticsPass(CompressSession* session) {
  HuffmanEncoder* enc = encoderOf(session);
  // The output pass ends with the pending EOB run: its symbol needs a code too.
  if (session->progressiveMode) finishProgressivePass(session);
  bool doneDc[kNumHuffTables] = {};
  bool doneAc[kNumHuffTables] = {};
  auto generate = [&](HuffTable** slots, int64_t* const* counts, bool* done, int slot) {
    if (done[slot]) return;
    if (slots[slot] == nullptr) slots[slot] = allocHuffTable(session);
    generateOptimalTable(session, slots[slot], counts[slot]);
    done[slot] = true;
  };
  for (int ci = 0; ci < session->compsInScan; ++ci) {
    const ComponentInfo* comp = session->curCompInfo[ci];
    if (scanCodesDc(session)) generate(session->dcHuffTables, enc->dcCounts, doneDc, comp->dcTableNo);
    if (scanCodesAc(session)) generate(session->acHuffTables, enc->acCounts, doneAc, comp->acTableNo);
  }
}

// Makes the statistics table of a slot (zeroed) or its derived code table.
void prepareSlot(CompressSession* session, HuffmanEncoder* enc, bool isDc, int slot) {
  if (enc->gatherStatistics) {
    if (slot < 0 || slot >= kNumHuffTables) fatal(session, kNoHuffTable, {slot});
    int64_t*& counts = isDc ? enc->dcCounts[slot] : enc->acCounts[slot];
    if (counts == nullptr)
      counts = static_cast<int64_t*>(session->memory->allocSmall(session, kPoolImage, sizeof(SymbolCounts)));
    std::memset(counts, 0, sizeof(SymbolCounts));
  } else {
    makeDerivedTable(session, isDc, slot, isDc ? &enc->dcDerived[slot] : &enc->acDerived[slot]);
  }
}

// startPass: picks the coding variant and resets the per-scan state.
void startPass(CompressSession* session, bool gatherStatistics) {
  HuffmanEncoder* enc = encoderOf(session);
  enc->gatherStatistics = gatherStatistics;
  enc->finishPass = gatherStatistics ? finishStatisticsPass : finishOutputPass;
  if (session->progressiveMode) {
    startProgressivePass(session);
  } else {
    enc->encodeMcu = gatherStatistics ? encodeMcuSequentialStats : encodeMcuSequential;
    makeZigzagMasks(session, enc->zigzagMasks);
  }
  for (int ci = 0; ci < session->compsInScan; ++ci) {
    const ComponentInfo* comp = session->curCompInfo[ci];
    if (scanCodesDc(session)) {
      prepareSlot(session, enc, true, comp->dcTableNo);
      enc->lastDcVal[ci] = 0;
    }
    if (scanCodesAc(session)) prepareSlot(session, enc, false, comp->acTableNo);
  }
  enc->sink.bits = 0;
  enc->sink.count = 0;
  enc->restartsToGo = session->restartInterval;
  enc->nextRestartNum = 0;
}

} // namespace
} // namespace codec::huffenc

namespace codec {

// Installs the Huffman encoder; tables and statistics are made per pass.
void initHuffmanEncoder(CompressSession* session) {
  void* memory = session->memory->allocSmall(session, kPoolImage, sizeof(huffenc::HuffmanEncoder));
  auto* enc = new (memory) huffenc::HuffmanEncoder{};
  enc->startPass = huffenc::startPass;
  session->entropyEncoder = enc;
}

} // namespace codec
