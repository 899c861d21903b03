// Huffman entropy encoder: module set-up, pass control and sequential coding
// (T.81 F.1.2); progressive coding lives in huffman_progressive_encoder.cpp.
#include <bit>
#include <cstring>
#include <new>

#include "codec/common/memory_manager.h"
#include "codec/encoder/huffman_bit_sink.h"
#include "codec/encoder/huffman_encoder_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codec::huffenc {
namespace {

// Zig-zag copy of coefficients 1..limSe of a block and the mask of the
// non-zero ones (bit k = position k). Positions past limSe read as zero.
inline uint64_t scanBlock(const CompressSession* session, const Coef* block, int16_t* zigzag) {
  const int* order = session->naturalOrder;
  const int limSe = session->limSe;
  zigzag[0] = 0;
  for (int k = 1; k <= limSe; ++k) zigzag[k] = block[order[k]];
  if (limSe < kDctSize2 - 1) std::memset(zigzag + limSe + 1, 0, sizeof(int16_t) * (kDctSize2 - 1 - limSe));
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  uint64_t zeroMask = 0;
  for (int k = 0; k < kDctSize2; k += 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zigzag + k));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zigzag + k + 8));
    const __m128i isZero = _mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero));
    zeroMask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(isZero)) & 0xFFFFu) << k;
  }
  return ~zeroMask;
#else
  uint64_t nonZero = 0;
  for (int k = 1; k < kDctSize2; ++k) nonZero |= static_cast<uint64_t>(zigzag[k] != 0) << k;
  return nonZero;
#endif
}

// Writes a symbol's code followed by `extraSize` extra bits.
inline bool putSymbol(CompressSession* session, BitSink& sink, const DerivedHuffTable* table, int symbol,
                      uint32_t extra, int extraSize) {
  const int size = table->size[symbol];
  if (size == 0) fatal(session, kHuffMissingCode);
  return putBits(session, sink, (table->code[symbol] << extraSize) | extra, size + extraSize);
}

// One block, sequential output (T.81 F.1.2.1, F.1.2.2).
inline bool encodeBlock(CompressSession* session, BitSink& sink, const Coef* block, int lastDc,
                        const DerivedHuffTable* dc, const DerivedHuffTable* ac) {
  const int diff = block[0] - lastDc;
  const int dcCategory = magnitudeCategory(diff);
  if (dcCategory > kMaxDcCategory) fatal(session, kBadDctCoef);
  if (!putSymbol(session, sink, dc, dcCategory, magnitudeBits(diff, dcCategory), dcCategory)) return false;

  alignas(16) int16_t zigzag[kDctSize2];
  uint64_t nonZero = scanBlock(session, block, zigzag) & ~uint64_t{1};
  int previous = 0;
  while (nonZero != 0) {
    const int k = std::countr_zero(nonZero);
    nonZero &= nonZero - 1;
    int run = k - previous - 1;
    for (; run > kMaxZeroRun; run -= kMaxZeroRun + 1)
      if (!putSymbol(session, sink, ac, kSymbolZrl, 0, 0)) return false;
    const int value = zigzag[k];
    const int category = magnitudeCategory(value);
    if (category > kMaxAcCategory) fatal(session, kBadDctCoef);
    if (!putSymbol(session, sink, ac, (run << 4) + category, magnitudeBits(value, category), category)) return false;
    previous = k;
  }
  if (previous < session->limSe) return putSymbol(session, sink, ac, kSymbolEob, 0, 0);
  return true;
}

// One block, statistics: the symbols encodeBlock would write.
inline void countBlock(CompressSession* session, const Coef* block, int lastDc, int64_t* dc, int64_t* ac) {
  const int dcCategory = magnitudeCategory(block[0] - lastDc);
  if (dcCategory > kMaxDcCategory) fatal(session, kBadDctCoef);
  ++dc[dcCategory];

  alignas(16) int16_t zigzag[kDctSize2];
  uint64_t nonZero = scanBlock(session, block, zigzag) & ~uint64_t{1};
  int previous = 0;
  while (nonZero != 0) {
    const int k = std::countr_zero(nonZero);
    nonZero &= nonZero - 1;
    const int run = k - previous - 1;
    ac[kSymbolZrl] += run / (kMaxZeroRun + 1);
    const int category = magnitudeCategory(zigzag[k]);
    if (category > kMaxAcCategory) fatal(session, kBadDctCoef);
    ++ac[((run & kMaxZeroRun) << 4) + category];
    previous = k;
  }
  if (previous < session->limSe) ++ac[kSymbolEob];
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

// encodeMcu, sequential output: codes on a working copy and commits at the end.
bool encodeMcuSequential(CompressSession* session, CoefBlock** blocks) {
  HuffmanEncoder* enc = encoderOf(session);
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
    if (!encodeBlock(session, sink, block, lastDc[ci], enc->dcDerived[comp->dcTableNo],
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
  if (session->restartInterval != 0 && enc->restartsToGo == 0)
    std::memset(enc->lastDcVal, 0, sizeof enc->lastDcVal);
  for (int b = 0; b < session->blocksInMcu; ++b) {
    const int ci = session->mcuMembership[b];
    const ComponentInfo* comp = session->curCompInfo[ci];
    const Coef* block = *blocks[b];
    countBlock(session, block, enc->lastDcVal[ci], enc->dcCounts[comp->dcTableNo], enc->acCounts[comp->acTableNo]);
    enc->lastDcVal[ci] = block[0];
  }
  countRestart(session, enc);
  return true;
}

// finishPass of an output pass: pending EOB run (progressive), then the bits.
void finishOutputPass(CompressSession* session) {
  HuffmanEncoder* enc = encoderOf(session);
  if (session->progressiveMode) finishProgressiveOutput(session);
  BitSink sink = enc->sink;
  loadWindow(session, sink);
  if (!flushBits(session, sink)) fatal(session, kCantSuspend);
  enc->sink = sink;
  storeWindow(session, sink);
}

// finishPass of a statistics pass: optimal tables for every slot the scan used (T.81 K.2).
void finishStatisticsPass(CompressSession* session) {
  HuffmanEncoder* enc = encoderOf(session);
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
    if (session->Ss == 0 && session->Ah == 0) generate(session->dcHuffTables, enc->dcCounts, doneDc, comp->dcTableNo);
    if (session->Se != 0) generate(session->acHuffTables, enc->acCounts, doneAc, comp->acTableNo);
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
  }
  for (int ci = 0; ci < session->compsInScan; ++ci) {
    const ComponentInfo* comp = session->curCompInfo[ci];
    if (session->Ss == 0 && session->Ah == 0) {
      prepareSlot(session, enc, true, comp->dcTableNo);
      enc->lastDcVal[ci] = 0;
    }
    if (session->Se != 0) prepareSlot(session, enc, false, comp->acTableNo);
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
