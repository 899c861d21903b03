// SPDX-License-Identifier: MIT
// The encoder session's lifecycle and its public control operations.
#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_params.h"

namespace codec {

constexpr int kDefaultQScale = 100; // quality scale per slot: the base tables as they stand

// Every public entry that needs a given lifecycle stage calls this first; on a mismatch the fatal
// message carries the session's current state, not the one expected.
void requireState(CompressSession* session, int state) {
  if (session->state != state) fatal(session, kBadState, {session->state});
}

// Every table slot starts null so later code can tell a defined table from an empty slot, and each
// slot's quality scale starts at 100. The session ends in kCStateStart, the state that
// setDefaults, setColorSpace and writeTables require.
void compressCreate(CompressSession* session, int version, size_t recordSize) {
  createSession(session, version, recordSize, sizeof(CompressSession), false);
  session->destination = nullptr;
  session->components = nullptr;
  for (int i = 0; i < kNumQuantTables; i++) {
    session->quantTables[i] = nullptr;
    session->qScaleFactor[i] = kDefaultQScale;
  }
  for (int i = 0; i < kNumHuffTables; i++) {
    session->dcHuffTables[i] = nullptr;
    session->acHuffTables[i] = nullptr;
  }
  session->inputGamma = 1.0;
  session->blockSize = kDctSize;
  session->naturalOrder = jpegNaturalOrder;
  // limSe starts at the last coefficient index of a full kDctSize2-entry block; checkFrame later
  // narrows it for small block sizes.
  session->limSe = kDctSize2 - 1;
  session->scanScript = nullptr;
  session->state = kCStateStart;
}

void compressDestroy(CompressSession* session) { destroySession(session); }

void compressAbort(CompressSession* session) { abortSession(session); }

// Only slots that already hold a table are touched, so a table added afterwards keeps its own
// sentTable flag.
void suppressTables(CompressSession* session, bool suppress) {
  for (QuantTable* table : session->quantTables) {
    if (table != nullptr) table->sentTable = suppress;
  }
  for (int i = 0; i < kNumHuffTables; i++) {
    if (session->dcHuffTables[i] != nullptr) session->dcHuffTables[i]->sentTable = suppress;
    if (session->acHuffTables[i] != nullptr) session->acHuffTables[i]->sentTable = suppress;
  }
}

// Caller's markers may go out after the file header and before the frame header.
static void requireMarkerState(CompressSession* session) {
  const int state = session->state;
  // Markers are accepted only in the three post-start states, and only while nextScanline is still
  // 0, which is before any row has been written.
  const bool open = state == kCStateScanning || state == kCStateRawOk || state == kCStateWrCoefs;
  if (session->nextScanline != 0 || !open) fatal(session, kBadState, {state});
}

// The header goes out with the full length first, then each data byte through the writer's
// per-byte hook, so the writer sees exactly `length` bytes after the header.
void writeMarker(CompressSession* session, int marker, const uint8_t* data, uint32_t length) {
  requireMarkerState(session);
  MarkerWriter* writer = session->markerWriter;
  writer->writeMarkerHeader(session, marker, length);
  for (uint32_t i = 0; i < length; i++) writer->writeMarkerByte(session, data[i]);
}

void writeMarkerHeader(CompressSession* session, int marker, uint32_t length) {
  requireMarkerState(session);
  session->markerWriter->writeMarkerHeader(session, marker, length);
}

// No state check here: a caller is expected to have passed writeMarkerHeader's check before
// sending the marker's bytes.
void writeMarkerByte(CompressSession* session, int value) { session->markerWriter->writeMarkerByte(session, value); }

// Order matters here: the destination is opened before the marker writer emits anything and closed
// after. The state is not changed, so the session stays at kCStateStart.
void writeTables(CompressSession* session) {
  requireState(session, kCStateStart);
  session->errorManager->resetErrorManager(session);
  session->destination->initDestination(session);
  initMarkerWriter(session);
  session->markerWriter->writeTablesOnly(session);
  session->destination->termDestination(session);
}

// T.81 Annex B.2.1: runs every coding pass, then ends the datastream with EOI.
void finishCompress(CompressSession* session) {
  const int state = session->state;
  // In the scanning and raw states every one of the imageHeight rows must have been supplied
  // before the main pass is finished. kCStateWrCoefs skips this check, and any other state is
  // fatal.
  if (state == kCStateScanning || state == kCStateRawOk) {
    if (session->nextScanline < session->imageHeight) fatal(session, kTooLittleData);
    session->master->finishPass(session);
  } else if (state != kCStateWrCoefs) {
    fatal(session, kBadState, {state});
  }
  CompressMaster* master = session->master;
  ProgressMonitor* progress = session->progress;
  // The remaining passes, such as Huffman statistics and output passes, replay buffered
  // coefficients, so compressData gets no input. A false return would mean suspension, which
  // cannot be resumed here.
  while (!master->isLastPass) {
    master->prepareForPass(session);
    for (uint32_t row = 0; row < session->totalIMCURows; row++) {
      if (progress != nullptr) {
        progress->passCounter = static_cast<int32_t>(row);
        progress->passLimit = static_cast<int32_t>(session->totalIMCURows);
        progress->progressMonitor(session);
      }
      if (!session->coefController->compressData(session, nullptr)) fatal(session, kCantSuspend);
    }
    master->finishPass(session);
  }
  session->markerWriter->writeFileTrailer(session);
  session->destination->termDestination(session);
  // After the trailer and closing the destination, abortSession releases the per-image state of
  // the session.
  abortSession(session);
}

} // namespace codec
