// SPDX-License-Identifier: MIT
// Reading a sequential file one iMCU row at a time, the entry used for
// streaming lossless transcoding: no whole-image arrays, the caller takes
// each row before asking for the next; with a second thread the rows are
// decoded ahead, while the caller encodes the ones before them.
#include <new>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/common/row_ring.h"
#include "codec/decoder/coef_controller_private.h"

namespace codec {

namespace {

// Decodes the next iMCU row into c->rowBuffer: kRowCompleted, or
// kScanCompleted for the last row, or kSuspended.
int decodeNextRow(DecompressSession* session) {
  for (;;) {
    const int result = session->inputController->consumeInput(session);
    if (result == kSuspended || result == kRowCompleted || result == kScanCompleted) return result;
    fatal(session, kBadState, {session->state}); // the scan ended early: not a row of it
  }
}

// The worker's part: row `row` into its buffer of the ring.
void decodeRowAhead(DecompressSession* session, CoefController* c, uint32_t row) {
  for (int ci = 0; ci < session->componentCount; ci++) c->rowBuffer[ci] = c->aheadRows[row % kRowsAhead][ci];
  // A source that suspends cannot be read ahead: nobody could feed it.
  if (decodeNextRow(session) == kSuspended) fatal(session, kCantSuspend);
}

void finishThreads(DecompressSession* session) {
  CoefController* c = coefControllerOf(session);
  if (c->ring == nullptr) return;
  c->ring->~RowRing();
  c->ring = nullptr;
}

// With a second thread: the ring's buffers and its worker.
void startDecodingAhead(DecompressSession* session, CoefController* c) {
  c->finishThreads = finishThreads;
  for (auto& slot : c->aheadRows) {
    for (int ci = 0; ci < session->componentCount; ci++) {
      const ComponentInfo& comp = session->components[ci];
      const auto width = static_cast<uint32_t>(roundUp(static_cast<int32_t>(comp.widthInBlocks), comp.hSampling));
      slot[ci] = session->memory->allocBlockArray(session, kPoolImage, width, static_cast<uint32_t>(comp.vSampling));
    }
  }
  void* memory = session->memory->allocSmall(session, kPoolImage, sizeof(RowRing));
  c->ring = new (memory)
      RowRing(session->totalIMCURows, kRowsAhead, [session, c](uint32_t row) { decodeRowAhead(session, c, row); });
}

// First call: selects and creates the modules, and starts the only scan.
void startReadingRows(DecompressSession* session) {
  if (!canReadCoefficientRows(session)) fatal(session, kBadBufferMode);
  initCoefficientReading(session);
  initRowCoefController(session);
  session->inputController->startInputPass(session);
  session->state = kDStateRdCoefs;
  if (session->threads > 1 && session->totalIMCURows > 1) startDecodingAhead(session, coefControllerOf(session));
}

// The next row the worker decoded; the one before goes back to the ring.
BlockRows* takeRowAhead(DecompressSession* session, CoefController* c) {
  try {
    c->ring->take(c->rowsTaken);
  } catch (...) {
    finishThreads(session);
    throw;
  }
  BlockRows* rows = c->aheadRows[c->rowsTaken % kRowsAhead];
  if (++c->rowsTaken == session->totalIMCURows) {
    finishThreads(session); // the worker has ended with the scan
    session->state = kDStateStopping;
  }
  return rows;
}

} // namespace

bool canReadCoefficientRows(const DecompressSession* session) {
  return session->state == kDStateReady && !session->progressiveMode && !session->inputController->hasMultipleScans &&
         session->blockSize == kDctSize && session->scaleNum == session->scaleDenom;
}

BlockRows* readCoefficientRow(DecompressSession* session) {
  if (session->state == kDStateReady) startReadingRows(session);
  if (session->state != kDStateRdCoefs) fatal(session, kBadState, {session->state});
  CoefController* c = coefControllerOf(session);
  if (c->ring != nullptr) return takeRowAhead(session, c);
  const int result = decodeNextRow(session);
  if (result == kSuspended) return nullptr;
  if (result == kScanCompleted) session->state = kDStateStopping;
  return c->rowBuffer;
}

} // namespace codec
