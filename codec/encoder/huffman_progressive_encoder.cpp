// SPDX-License-Identifier: MIT
// Progressive Huffman coding (T.81 G.1.2): DC first and refinement scans,
// AC first scans with EOB runs, AC refinement scans with correction bits.
// In a statistics pass the same routines count symbols and drop the bits.
#include <bit>
#include <cstdlib>
#include <cstring>

#include "codec/common/memory_manager.h"
#include "codec/encoder/huffman_bit_sink.h"
#include "codec/encoder/huffman_encoder_internal.h"

namespace codec::huffenc {
namespace {

// One MCU's view of the encoder: the session, its state and a working window.
struct ProgressiveCoder {
  CompressSession* session; // the encoder session
  HuffmanEncoder* enc;      // its Huffman encoder
  BitSink sink;             // bit state and window while the MCU is coded

  explicit ProgressiveCoder(CompressSession* s) : session(s), enc(encoderOf(s)), sink(enc->sink) {
    if (!enc->gatherStatistics) loadWindow(session, sink);
  }
  ~ProgressiveCoder() = default;
  ProgressiveCoder(const ProgressiveCoder&) = delete;
  ProgressiveCoder& operator=(const ProgressiveCoder&) = delete;

  // Keeps the bit state and gives the window back.
  void commit() {
    enc->sink = sink;
    if (!enc->gatherStatistics) storeWindow(session, sink);
  }

  void bits(uint32_t value, int size) {
    if (enc->gatherStatistics || size == 0) return;
    if (!putBits(session, sink, value, size)) fatal(session, kCantSuspend);
  }

  void symbol(bool isDc, int slot, int symbol) {
    if (enc->gatherStatistics) {
      ++(isDc ? enc->dcCounts : enc->acCounts)[slot][symbol];
      return;
    }
    const DerivedHuffTable* table = (isDc ? enc->dcDerived : enc->acDerived)[slot];
    if (table->size[symbol] == 0) fatal(session, kHuffMissingCode);
    bits(table->code[symbol], table->size[symbol]);
  }

  void correctionBits(const uint8_t* buffered, int count) {
    for (int i = 0; i < count; ++i) bits(buffered[i], 1);
  }

  // Writes the pending EOB run as EOBn plus n extra bits, then the
  // correction bits that waited for it (T.81 G.1.2.2, G.1.2.3).
  void eobRun() {
    if (enc->eobRun == 0) return;
    const int category = std::bit_width(enc->eobRun) - 1;
    if (category > kMaxEobRunCategory) fatal(session, kHuffMissingCode);
    symbol(false, enc->acTableNo, category << 4);
    bits(enc->eobRun & ((1u << category) - 1), category);
    enc->eobRun = 0;
    correctionBits(enc->correctionBits, enc->correctionCount);
    enc->correctionCount = 0;
  }

  // Restart interval boundary: pending data, RSTn, fresh predictions.
  void restartIfDue() {
    if (session->restartInterval == 0 || enc->restartsToGo != 0) return;
    eobRun();
    if (!enc->gatherStatistics && !emitRestart(session, sink, enc->nextRestartNum)) fatal(session, kCantSuspend);
    if (session->Ss == 0) {
      std::memset(enc->lastDcVal, 0, sizeof enc->lastDcVal);
    } else {
      enc->eobRun = 0;
      enc->correctionCount = 0;
    }
  }
};

// DC first scan: the point-transformed DC difference (T.81 G.1.2.1).
bool encodeMcuDcFirst(CompressSession* session, CoefBlock** blocks) {
  ProgressiveCoder coder(session);
  coder.restartIfDue();
  HuffmanEncoder* enc = coder.enc;
  for (int b = 0; b < session->blocksInMcu; ++b) {
    const int ci = session->mcuMembership[b];
    const int value = (*blocks[b])[0] >> session->Al;
    const int diff = value - enc->lastDcVal[ci];
    enc->lastDcVal[ci] = value;
    const int category = magnitudeCategory(diff);
    if (category > kMaxDcCategory) fatal(session, kBadDctCoef);
    coder.symbol(true, session->curCompInfo[ci]->dcTableNo, category);
    coder.bits(magnitudeBits(diff, category), category);
  }
  coder.commit();
  countRestart(session, coder.enc);
  return true;
}

// DC refinement scan: bit Al of every DC value.
bool encodeMcuDcRefine(CompressSession* session, CoefBlock** blocks) {
  ProgressiveCoder coder(session);
  coder.restartIfDue();
  for (int b = 0; b < session->blocksInMcu; ++b) coder.bits(((*blocks[b])[0] >> session->Al) & 1, 1);
  coder.commit();
  countRestart(session, coder.enc);
  return true;
}

// AC first scan of one block (T.81 G.1.2.2).
bool encodeMcuAcFirst(CompressSession* session, CoefBlock** blocks) {
  ProgressiveCoder coder(session);
  coder.restartIfDue();
  HuffmanEncoder* enc = coder.enc;
  const Coef* block = *blocks[0];
  const int* order = session->naturalOrder;
  int run = 0;
  for (int k = session->Ss; k <= session->Se; ++k) {
    const int value = block[order[k]];
    const int magnitude = std::abs(value) >> session->Al;
    if (magnitude == 0) {
      ++run;
      continue;
    }
    coder.eobRun();
    for (; run > kMaxZeroRun; run -= kMaxZeroRun + 1) coder.symbol(false, enc->acTableNo, kSymbolZrl);
    const int category = std::bit_width(static_cast<unsigned>(magnitude));
    if (category > kMaxAcCategory) fatal(session, kBadDctCoef);
    coder.symbol(false, enc->acTableNo, (run << 4) + category);
    const uint32_t written = static_cast<uint32_t>(value < 0 ? ~magnitude : magnitude);
    coder.bits(written & ((1u << category) - 1), category);
    run = 0;
  }
  if (run > 0 && ++enc->eobRun == kMaxEobRun) coder.eobRun();
  coder.commit();
  countRestart(session, coder.enc);
  return true;
}

// AC refinement scan of one block (T.81 G.1.2.3).
bool encodeMcuAcRefine(CompressSession* session, CoefBlock** blocks) {
  ProgressiveCoder coder(session);
  coder.restartIfDue();
  HuffmanEncoder* enc = coder.enc;
  const Coef* block = *blocks[0];
  const int* order = session->naturalOrder;

  // Magnitudes after the point transform; the last one that becomes 1 here.
  int magnitudes[kDctSize2];
  int lastNewlyNonZero = 0;
  for (int k = session->Ss; k <= session->Se; ++k) {
    magnitudes[k] = std::abs(static_cast<int>(block[order[k]])) >> session->Al;
    if (magnitudes[k] == 1) lastNewlyNonZero = k;
  }

  int run = 0;
  uint8_t* blockBits = enc->correctionBits + enc->correctionCount; // this block's correction bits
  int blockBitCount = 0;
  for (int k = session->Ss; k <= session->Se; ++k) {
    const int magnitude = magnitudes[k];
    if (magnitude == 0) {
      ++run;
      continue;
    }
    while (run > kMaxZeroRun && k <= lastNewlyNonZero) {
      coder.eobRun();
      coder.symbol(false, enc->acTableNo, kSymbolZrl);
      run -= kMaxZeroRun + 1;
      coder.correctionBits(blockBits, blockBitCount);
      blockBits = enc->correctionBits;
      blockBitCount = 0;
    }
    if (magnitude > 1) {
      blockBits[blockBitCount++] = static_cast<uint8_t>(magnitude & 1);
      continue;
    }
    coder.eobRun();
    coder.symbol(false, enc->acTableNo, (run << 4) + 1);
    coder.bits(block[order[k]] < 0 ? 0 : 1, 1);
    coder.correctionBits(blockBits, blockBitCount);
    blockBits = enc->correctionBits;
    blockBitCount = 0;
    run = 0;
  }
  if (run > 0 || blockBitCount > 0) {
    ++enc->eobRun;
    enc->correctionCount += blockBitCount;
    if (enc->eobRun == kMaxEobRun || enc->correctionCount > kMaxCorrectionBits) coder.eobRun();
  }
  coder.commit();
  countRestart(session, coder.enc);
  return true;
}

} // namespace

void startProgressivePass(CompressSession* session) {
  HuffmanEncoder* enc = encoderOf(session);
  if (session->Ss == 0) {
    enc->encodeMcu = session->Ah == 0 ? encodeMcuDcFirst : encodeMcuDcRefine;
  } else if (session->Ah == 0) {
    enc->encodeMcu = encodeMcuAcFirst;
  } else {
    enc->encodeMcu = encodeMcuAcRefine;
    if (enc->correctionBits == nullptr)
      enc->correctionBits =
          static_cast<uint8_t*>(session->memory->allocSmall(session, kPoolImage, kCorrectionBufferSize));
  }
  enc->acTableNo = session->curCompInfo[0]->acTableNo;
  enc->eobRun = 0;
  enc->correctionCount = 0;
}

void finishProgressivePass(CompressSession* session) {
  ProgressiveCoder coder(session);
  coder.eobRun();
  coder.commit();
}

} // namespace codec::huffenc
