// SPDX-License-Identifier: MIT
// Reading a sequential file one iMCU row at a time, the entry used for
// streaming lossless transcoding: no whole-image arrays, the caller takes
// each row before asking for the next.
#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/coef_controller_private.h"

namespace codec {

namespace {

// First call: selects and creates the modules, and starts the only scan.
void startReadingRows(DecompressSession* session) {
  if (!canReadCoefficientRows(session)) fatal(session, kBadBufferMode);
  initCoefficientReading(session);
  initRowCoefController(session);
  session->inputController->startInputPass(session);
  session->state = kDStateRdCoefs;
}

} // namespace

bool canReadCoefficientRows(const DecompressSession* session) {
  return session->state == kDStateReady && !session->progressiveMode && !session->inputController->hasMultipleScans &&
         session->blockSize == kDctSize && session->scaleNum == session->scaleDenom;
}

BlockRows* readCoefficientRow(DecompressSession* session) {
  if (session->state == kDStateReady) startReadingRows(session);
  if (session->state != kDStateRdCoefs) fatal(session, kBadState, {session->state});
  for (;;) {
    const int result = session->inputController->consumeInput(session);
    if (result == kSuspended) return nullptr;
    if (result == kRowCompleted) break;
    if (result == kScanCompleted) {
      session->state = kDStateStopping;
      break;
    }
    fatal(session, kBadState, {session->state}); // the scan ended early: not a row of it
  }
  return coefControllerOf(session)->rowBuffer;
}

} // namespace codec
