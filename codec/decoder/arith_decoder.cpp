// SPDX-License-Identifier: MIT
// Arithmetic entropy decoder: creation, scan start, restart processing
// (T.81 Annex D.2, F.2.4 and G.2). The MCU variants are in arith_decoder_mcu.cpp.
#include "codec/decoder/arith_decoder.h"

#include <cstring>

#include "codec/common/arith_qe_table.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/scan_progression.h"

namespace codec {

namespace {

ArithDecoder* decoderOf(DecompressSession* session) { return static_cast<ArithDecoder*>(session->entropyDecoder); }

// Raw input for the coder core; the decoder cannot suspend.
int readSourceByte(void* context) {
  // Blocks until the source holds a byte. A failed fill would mean suspending, which this decoder
  // cannot do, so that is fatal rather than a retry.
  auto* session = static_cast<DecompressSession*>(context);
  DataSource* source = session->source;
  while (source->bytesInBuffer == 0) {
    if (!source->fillInputBuffer(session)) {
      fatal(session, kCantSuspend);
    }
  }
  --source->bytesInBuffer;
  return *source->nextInputByte++;
}

// A sequential scan always codes DC. A progressive scan codes DC only in its first DC scan (Ss 0,
// Ah 0), because DC refinement uses the fixed bin, not DC statistics.
bool scanCodesDc(const DecompressSession* session) {
  return !session->progressiveMode || (session->Ss == 0 && session->Ah == 0);
}

// Progressive AC scans have Ss != 0. A sequential scan codes AC only when limSe is non-zero.
bool scanCodesAc(const DecompressSession* session) {
  return session->progressiveMode ? session->Ss != 0 : session->limSe != 0;
}

// Allocates a slot's bins once from the image pool and reuses them at every later reset. Zeroing
// puts every bin in state 0 with MPS 0.
uint8_t* zeroedStats(DecompressSession* session, uint8_t*& stats, size_t size) {
  if (stats == nullptr) {
    stats = static_cast<uint8_t*>(session->memory->allocSmall(session, kPoolImage, size));
  }
  std::memset(stats, 0, size);
  return stats;
}

// Clears the statistics, DC predictions and registers of every scan component:
// the state at a scan start and after each restart marker.
void resetScanState(DecompressSession* session, ArithDecoder* decoder) {
  // Components that share a table zero it again, which changes nothing.
  for (int ci = 0; ci < session->compsInScan; ++ci) {
    const ComponentInfo* comp = session->curCompInfo[ci];
    if (scanCodesDc(session)) {
      zeroedStats(session, decoder->dcStats[comp->dcTableNo], kArithDcStatBins);
      decoder->lastDcVal[ci] = 0;
      decoder->dcContext[ci] = 0;
    }
    if (scanCodesAc(session)) {
      zeroedStats(session, decoder->acStats[comp->acTableNo], kArithAcStatBins);
    }
  }
  // Leaves the registers so that the next decision loads Cx from the new segment's first bytes.
  arithDecoderReset(&decoder->coder);
  decoder->dataError = false;
  // With restartInterval 0 this counter is never used, since arithBeginMcu tests the interval
  // first.
  decoder->restartsToGo = session->restartInterval;
}

// Picks the decodeMcu variant (T.81 G.1.1: by Ss and Ah).
using DecodeMcuFn = bool (*)(DecompressSession*, CoefBlock**);
// Example: Ss 0 with Ah 1 selects DC refinement; Ss 5 with Ah 0 selects the first AC scan.
DecodeMcuFn progressiveVariant(const DecompressSession* session) {
  if (session->Ss == 0) {
    return session->Ah == 0 ? arithDecodeMcuDcFirst : arithDecodeMcuDcRefine;
  }
  return session->Ah == 0 ? arithDecodeMcuAcFirst : arithDecodeMcuAcRefine;
}

void startPass(DecompressSession* session) {
  ArithDecoder* decoder = decoderOf(session);
  if (session->progressiveMode) {
    checkProgressiveScan(session);
    decoder->decodeMcu = progressiveVariant(session);
  } else {
    // Odd parameters only warn; the scan is still decoded as sequential.
    if (session->Ss != 0 || session->Ah != 0 || session->Al != 0 ||
        (session->Se < kDctSize2 && session->Se != session->limSe)) {
      warn(session, kWarnNotSequential);
    }
    decoder->decodeMcu = arithDecodeMcuSequential;
  }
  for (int ci = 0; ci < session->compsInScan; ++ci) {
    const ComponentInfo* comp = session->curCompInfo[ci];
    // Table numbers must be checked here, before resetScanState indexes the 16-entry dcStats and
    // acStats arrays with them.
    if (scanCodesDc(session) && (comp->dcTableNo < 0 || comp->dcTableNo >= kNumArithTables)) {
      fatal(session, kNoArithTable, {comp->dcTableNo});
    }
    if (scanCodesAc(session) && (comp->acTableNo < 0 || comp->acTableNo >= kNumArithTables)) {
      fatal(session, kNoArithTable, {comp->acTableNo});
    }
  }
  resetScanState(session, decoder);
}

void finishPass(DecompressSession*) {}

} // namespace

// Example with interval 2: MCUs 1 and 2 count down 2→1→0, MCU 3 reads the marker, resets to 2 and
// counts down to 1. While dataError stands, the decodeMcu variants write no coefficients.
bool arithBeginMcu(DecompressSession* session, ArithDecoder* decoder) {
  if (session->restartInterval != 0) {
    if (decoder->restartsToGo == 0) {
      if (!session->markerReader->readRestartMarker(session)) {
        fatal(session, kCantSuspend);
      }
      resetScanState(session, decoder);
    }
    --decoder->restartsToGo;
  }
  return !decoder->dataError;
}

void arithDataError(DecompressSession* session, ArithDecoder* decoder) {
  warn(session, kWarnArithBadCode);
  decoder->dataError = true;
}

void initArithDecoder(DecompressSession* session) {
  auto* decoder = static_cast<ArithDecoder*>(session->memory->allocSmall(session, kPoolImage, sizeof(ArithDecoder)));
  *decoder = ArithDecoder{};
  session->entropyDecoder = decoder;
  decoder->startPass = startPass;
  decoder->decodeMcu = arithDecodeMcuSequential;
  decoder->finishPass = finishPass;
  decoder->coder.source = readSourceByte;
  decoder->coder.sourceContext = session;
  decoder->coder.unreadMarker = &session->unreadMarker;
  // The single bin used for sign decisions and DC refinement bits.
  decoder->fixedBin[0] = kArithFixedState;
  if (session->progressiveMode) {
    initCoefBits(session);
  }
}

} // namespace codec
