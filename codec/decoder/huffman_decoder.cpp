// SPDX-License-Identifier: MIT
// The Huffman entropy decoder: creation, per-scan setup (scan checks, the
// progression bookkeeping of T.81 G.1.1.1, table building, coefficient limits)
// and the end of a scan. The MCU decoders live in huffman_sequential.cpp and
// huffman_progressive.cpp, the bit input in huffman_bits.cpp.
#include <cstring>
#include <new>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/huffman_decoder_private.h"
#include "codec/decoder/scan_progression.h"

namespace codec::huffman {

namespace {

// Scan block size limited to 8, from the last stored zig-zag index.
int orderSize(int limSe) {
  constexpr int kSubLimSe[] = {3, 8, 15, 24, 35, 48}; // n*n-1 for n = 2..7
  for (int n = 2; n <= 7; n++) {
    if (limSe == kSubLimSe[n - 2]) return n;
  }
  return kDctSize;
}

// A component's lastNonZero bounds, all zero, before its first AC scan: its
// arrays hold no AC coefficient yet.
void allocateBounds(DecompressSession* s, HuffmanDecoder* d, const ComponentInfo* comp) {
  uint8_t*& bounds = d->lastNonZero[comp->componentIndex];
  if (bounds != nullptr) return;
  const size_t size = size_t{comp->widthInBlocks} * comp->heightInBlocks;
  bounds = static_cast<uint8_t*>(s->memory->allocLarge(s, kPoolImage, size));
  std::memset(bounds, 0, size);
}

void startProgressivePass(DecompressSession* s, HuffmanDecoder* d) {
  checkProgressiveScan(s);
  const McuDecoders& decoders = s->Ss == 0 ? (s->Ah == 0 ? kDcFirst : kDcRefine) : (s->Ah == 0 ? kAcFirst : kAcRefine);
  d->decodeMcu = decoders.decodeMcu;
  d->decodeMcuRun = decoders.decodeMcuRun;
  for (int ci = 0; ci < s->compsInScan; ci++) {
    const ComponentInfo* comp = s->curCompInfo[ci];
    if (s->Ss != 0) {
      d->acDerivedTable = buildDerivedTable(s, false, comp->acTableNo, d->derivedTables);
      if (d->boundsKept) allocateBounds(s, d, comp);
    } else if (s->Ah == 0) {
      buildDerivedTable(s, true, comp->dcTableNo, d->derivedTables);
    }
    d->lastDcVal[ci] = 0;
  }
  d->eobRun = 0;
}

// How many zig-zag coefficients of a block of `comp` are stored: only those the
// component's scaled inverse DCT uses (all of them at full size).
int coefLimitOf(const DecompressSession* s, const ComponentInfo* comp) {
  if (!comp->componentNeeded) return 0;
  if (s->limSe == 0) return 1;
  int n = orderSize(s->limSe);
  int h = comp->dctHScaledSize < 1 || comp->dctHScaledSize > n ? n : comp->dctHScaledSize;
  int v = comp->dctVScaledSize < 1 || comp->dctVScaledSize > n ? n : comp->dctVScaledSize;
  return 1 + zigzagIndexOf(s, v - 1, h - 1);
}

void startSequentialPass(DecompressSession* s, HuffmanDecoder* d) {
  if (s->Ss != 0 || s->Ah != 0 || s->Al != 0 || ((s->isBaseline || s->Se < kDctSize2) && s->Se != s->limSe)) {
    warn(s, kWarnNotSequential);
  }
  const McuDecoders& decoders = s->limSe == kDctSize2 - 1 ? kSequential : kSequentialSub;
  d->decodeMcu = decoders.decodeMcu;
  d->decodeMcuRun = decoders.decodeMcuRun;
  for (int ci = 0; ci < s->compsInScan; ci++) {
    const ComponentInfo* comp = s->curCompInfo[ci];
    buildDerivedTable(s, true, comp->dcTableNo, d->dcDerivedTables);
    if (s->limSe != 0) buildDerivedTable(s, false, comp->acTableNo, d->acDerivedTables);
    d->lastDcVal[ci] = 0;
  }
  for (int b = 0; b < s->blocksInMcu; b++) {
    const ComponentInfo* comp = s->curCompInfo[s->mcuMembership[b]];
    d->dcCurTables[b] = d->dcDerivedTables[comp->dcTableNo];
    d->acCurTables[b] = s->limSe != 0 ? d->acDerivedTables[comp->acTableNo] : nullptr;
    d->coefLimit[b] = coefLimitOf(s, comp);
  }
}

// Per-scan setup (T.81 F.2.2, G.2).
void startPass(DecompressSession* session) {
  HuffmanDecoder* d = decoderOf(session);
  if (session->progressiveMode) {
    startProgressivePass(session, d);
  } else {
    startSequentialPass(session, d);
  }
  d->getBuffer = 0;
  d->bitsLeft = 0;
  d->padBits = 0;
  d->insufficientData = false;
  d->restartsToGo = session->restartInterval;
}

// End of a scan: whole bytes still buffered were not used by the scan; the
// marker search reports them together with any it skips itself.
void finishPass(DecompressSession* session) { discardBuffer(session); }

} // namespace

} // namespace codec::huffman

namespace codec {

void initHuffmanDecoder(DecompressSession* session) {
  void* memory = session->memory->allocSmall(session, kPoolImage, sizeof(huffman::HuffmanDecoder));
  auto* d = new (memory) huffman::HuffmanDecoder{};
  d->startPass = huffman::startPass;
  d->finishPass = huffman::finishPass;
  d->boundsKept = true;
  session->entropyDecoder = d;
  if (session->progressiveMode) initCoefBits(session);
}

} // namespace codec
