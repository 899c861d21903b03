// SPDX-License-Identifier: MIT
// Arithmetic entropy encoder: creation, scan start, restart intervals and
// termination (T.81 Annex D.1, F.1.4, G.1.3). The MCU variants are in
// arith_encoder_mcu.cpp.
#include "codec/encoder/arith_encoder.h"

#include <cstring>

#include "codec/common/memory_manager.h"
#include "codec/encoder/huffman_block_scan.h"

namespace codec {

namespace {

constexpr int kMarkerPrefix = 0xFF;      // first byte of every marker
constexpr int kRestartMarkerCount = 8;   // RST0..RST7 cycle
constexpr int kRestartMarkerBase = 0xD0; // RST0

// initArithEncoder stores an ArithEncoder in entropyEncoder, so this cast holds for every session
// this file sets up.
ArithEncoder* encoderOf(CompressSession* session) { return static_cast<ArithEncoder*>(session->entropyEncoder); }

// The destination's window is full: the destination empties it.
void emptyWindow(void* context) {
  auto* session = static_cast<CompressSession*>(context);
  // A false return means the destination would suspend, which the arithmetic encoder cannot do, so
  // it is fatal.
  if (!session->destination->emptyOutputBuffer(session)) {
    fatal(session, kCantSuspend);
  }
}

// A marker byte straight into the destination's window.
void emitByte(CompressSession* session, int value) {
  // Bypasses the coder's stuffing and held bytes; it is called only after arithEncoderFlush, which
  // leaves no byte held, so the marker follows all coded data.
  DataDestination* destination = session->destination;
  *destination->nextOutputByte++ = static_cast<uint8_t>(value);
  if (--destination->freeInBuffer == 0) {
    emptyWindow(session);
  }
}

void zeroStats(CompressSession* session, uint8_t*& stats, size_t size) {
  // Tables are allocated on first use and kept for later scans and restarts; components sharing a
  // table number zero it once more, which changes nothing.
  if (stats == nullptr) {
    stats = static_cast<uint8_t*>(session->memory->allocSmall(session, kPoolImage, size));
  }
  std::memset(stats, 0, size);
}

// Fresh statistics, DC predictions and registers: a scan start or a restart.
void resetScanState(CompressSession* session, ArithEncoder* encoder) {
  for (int ci = 0; ci < session->compsInScan; ++ci) {
    const ComponentInfo* comp = session->curCompInfo[ci];
    // Only the parts this scan codes are reset, keeping lastDcVal and dcContext indexed by scan
    // position ci.
    if (scanCodesDc(session)) {
      zeroStats(session, encoder->dcStats[comp->dcTableNo], kArithDcStatBins);
      encoder->lastDcVal[ci] = 0;
      encoder->dcContext[ci] = 0;
    }
    if (scanCodesAc(session)) {
      zeroStats(session, encoder->acStats[comp->acTableNo], kArithAcStatBins);
    }
  }
  arithEncoderReset(&encoder->coder);
  encoder->restartsToGo = session->restartInterval;
}

// Ss 0 marks a DC scan and Ah 0 a first scan, so Ss 5 with Ah 1 picks acRefine.
ArithEncodeMcuFn chooseVariant(const CompressSession* session) {
  const ArithMcuVariants& variants = arithMcuVariants();
  if (!session->progressiveMode) {
    return variants.sequential;
  }
  if (session->Ss == 0) {
    return session->Ah == 0 ? variants.dcFirst : variants.dcRefine;
  }
  return session->Ah == 0 ? variants.acFirst : variants.acRefine;
}

void startPass(CompressSession* session, bool gatherStatistics) {
  ArithEncoder* encoder = encoderOf(session);
  if (gatherStatistics) {
    fatal(session, kNotCompiled); // the adaptive coder needs no statistics pass
  }
  encoder->encodeMcu = chooseVariant(session);
  for (int ci = 0; ci < session->compsInScan; ++ci) {
    const ComponentInfo* comp = session->curCompInfo[ci];
    // Table numbers are checked before resetScanState uses them as indexes into dcStats and
    // acStats.
    if (scanCodesDc(session) && (comp->dcTableNo < 0 || comp->dcTableNo >= kNumArithTables)) {
      fatal(session, kNoArithTable, {comp->dcTableNo});
    }
    if (scanCodesAc(session) && (comp->acTableNo < 0 || comp->acTableNo >= kNumArithTables)) {
      fatal(session, kNoArithTable, {comp->acTableNo});
    }
  }
  if (!session->progressiveMode) {
    // Only the sequential variant reads the zig-zag masks.
    huffenc::makeZigzagMasks(session, encoder->zigzagMasks);
  }
  encoder->coder.output = session->destination;
  resetScanState(session, encoder);
  encoder->nextRestartNum = 0;
}

void finishPass(CompressSession* session) { arithEncoderFlush(&encoderOf(session)->coder); }

} // namespace

void arithEncoderBeginMcu(CompressSession* session, ArithEncoder* encoder) {
  if (session->restartInterval == 0) {
    return;
  }
  // restartsToGo counts down once per MCU; with an interval of 2 the first two MCUs bring it to 0
  // and the third ends the interval, writes RST0 and starts again at 2.
  if (encoder->restartsToGo == 0) {
    arithEncoderFlush(&encoder->coder);
    emitByte(session, kMarkerPrefix);
    emitByte(session, kRestartMarkerBase + encoder->nextRestartNum);
    resetScanState(session, encoder);
    // Markers cycle RST0..RST7 and back to RST0.
    encoder->nextRestartNum = (encoder->nextRestartNum + 1) % kRestartMarkerCount;
  }
  --encoder->restartsToGo;
}

void initArithEncoder(CompressSession* session) {
  auto* encoder = static_cast<ArithEncoder*>(session->memory->allocSmall(session, kPoolImage, sizeof(ArithEncoder)));
  *encoder = ArithEncoder{};
  session->entropyEncoder = encoder;
  encoder->startPass = startPass;
  // Replaced by startPass once the scan type is known.
  encoder->encodeMcu = arithMcuVariants().sequential;
  encoder->finishPass = finishPass;
  encoder->coder.windowFull = emptyWindow;
  encoder->coder.outputContext = session;
}

} // namespace codec
