// SPDX-License-Identifier: MIT
// Reading a whole file into coefficient arrays, the entry used for lossless
// transcoding: module selection, the input loop and its progress reports.
#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"
#include "codec/decoder/restart_split.h"

namespace codec {

namespace {

constexpr int kProgressiveScansPerComponent = 3; // estimate of AC scans per component
constexpr int kProgressiveExtraScans = 2;        // estimate of DC scans

// First call: selects and creates the modules that read coefficients.
void startReading(DecompressSession* session) {
  initCoefficientReading(session);
  initDecoderCoefController(session, true);
  session->memory->realizeVirtArrays(session);
  session->inputController->startInputPass(session);
  startRestartSplit(session); // a second thread for the data after a restart marker, when worth it
  if (ProgressMonitor* progress = session->progress) {
    int scans = 1;
    if (session->progressiveMode) {
      scans = kProgressiveExtraScans + kProgressiveScansPerComponent * session->componentCount;
    } else if (session->inputController->hasMultipleScans) {
      scans = session->componentCount;
    }
    progress->passCounter = 0;
    progress->passLimit = static_cast<int32_t>(session->totalIMCURows) * scans;
    progress->completedPasses = 0;
    progress->totalPasses = 1;
  }
  session->state = kDStateRdCoefs;
}

} // namespace

void initCoefficientReading(DecompressSession* session) {
  session->bufferedImage = true;
  coreOutputDimensions(session);
  if (session->arithCode) {
    initArithDecoder(session);
  } else {
    initHuffmanDecoder(session);
  }
}

BlockArray* readCoefficients(DecompressSession* session) {
  if (session->state == kDStateReady) startReading(session);
  if (session->state == kDStateRdCoefs) {
    ProgressMonitor* progress = session->progress;
    for (;;) {
      if (progress != nullptr && progress->progressMonitor != nullptr) progress->progressMonitor(session);
      int result = session->inputController->consumeInput(session);
      if (result == kSuspended) return nullptr;
      if (result == kReachedEoi) break;
      if (progress != nullptr && (result == kReachedSos || result == kRowCompleted)) {
        if (++progress->passCounter >= progress->passLimit) {
          progress->passLimit += static_cast<int32_t>(session->totalIMCURows);
        }
      }
    }
    session->state = kDStateStopping;
  }
  if ((session->state == kDStateStopping || session->state == kDStateBufImage) && session->bufferedImage) {
    return session->coefController->coefArrays;
  }
  fatal(session, kBadState, {session->state});
}

} // namespace codec
