// SPDX-License-Identifier: MIT
// Decompression control: the session's lifecycle and state machine, header
// reading, input consumption and the end of an image.
#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_defaults.h"
#include "codec/pixels/pixel_pipeline.h"

namespace codec {
namespace {

constexpr int kMaxScaledBlock = 16; // largest scaled DCT block edge

void requireState(DecompressSession* session, bool accepted) {
  // The error carries the state the session was in.
  if (!accepted) fatal(session, kBadState, {session->state});
}

// Frees the image and returns to state 200. Modules of the image pool are
// forgotten with it, so no stale operation can be reached afterwards.
void endImage(DecompressSession* session) {
  // Worker threads are finished before abortSession, so none still runs when the image is freed.
  finishDecoderThreads(session);
  abortSession(session);
  session->markerList = nullptr;
  session->master = nullptr;
  session->mainController = nullptr;
  session->coefController = nullptr;
  session->postController = nullptr;
  session->entropyDecoder = nullptr;
  session->idct = nullptr;
  session->upsampler = nullptr;
  session->colorConverter = nullptr;
  session->quantizer = nullptr;
  session->components = nullptr;
  session->sampleRangeLimit = nullptr;
  session->coefBits = nullptr;
}

} // namespace

void finishDecoderThreads(DecompressSession* session) {
  // Each controller's finishThreads is optional, and the controllers may not exist yet, hence both
  // null checks.
  if (session->mainController != nullptr && session->mainController->finishThreads != nullptr)
    session->mainController->finishThreads(session);
  if (session->coefController != nullptr && session->coefController->finishThreads != nullptr)
    session->coefController->finishThreads(session);
}

void decompressCreate(DecompressSession* session, int version, size_t recordSize) {
  createSession(session, version, recordSize, sizeof(DecompressSession), true); // all fields start zero
  initMarkerReader(session);
  initInputController(session);
}

void decompressDestroy(DecompressSession* session) {
  // Threads are finished only when the session still has its memory manager.
  if (session->memory != nullptr) finishDecoderThreads(session);
  destroySession(session);
}

void decompressAbort(DecompressSession* session) {
  // Without a memory manager there is no image to end, so the abort does nothing.
  if (session->memory == nullptr) return;
  endImage(session);
}

int readHeader(DecompressSession* session, bool requireImage) {
  // Headers can be read only before decompression has started.
  requireState(session, session->state == kDStateStart || session->state == kDStateInHeader);
  switch (consumeInput(session)) {
    case kReachedSos: return kHeaderOk;
    case kReachedEoi:
      // A datastream of tables only: they stay for the next datastream.
      if (requireImage) fatal(session, kNoImage);
      // Ending the image returns the session to its start state, ready for the next datastream.
      endImage(session);
      return kHeaderTablesOnly;
    default: return kHeaderSuspended;
  }
}

int consumeInput(DecompressSession* session) {
  switch (session->state) {
    case kDStateStart:
      // The first call resets the input controller and opens the source, then falls through to
      // read headers in the same call.
      session->inputController->resetInputController(session);
      session->source->initSource(session);
      session->state = kDStateInHeader;
      [[fallthrough]];
    case kDStateInHeader: {
      const int result = session->inputController->consumeInput(session);
      if (result == kReachedSos) {
        // Defaults are set once, when the first SOS is reached; afterwards the ready state answers
        // kReachedSos without reading.
        setDecompressDefaults(session);
        session->state = kDStateReady;
      }
      return result;
    }
    case kDStateReady: return kReachedSos;
    case kDStatePreload:
    case kDStatePreScan:
    case kDStateScanning:
    case kDStateRawOk:
    case kDStateBufImage:
    case kDStateBufPost:
    // In every decompression state the call goes straight to the input controller.
    case kDStateStopping: return session->inputController->consumeInput(session);
    default: fatal(session, kBadState, {session->state});
  }
}

bool queryInputComplete(DecompressSession* session) {
  // Accepts any state from start through stopping, relying on the numeric order of the state
  // constants.
  requireState(session, session->state >= kDStateStart && session->state <= kDStateStopping);
  return session->inputController->eoiReached;
}

bool queryMultipleScans(DecompressSession* session) {
  requireState(session, session->state >= kDStateReady && session->state <= kDStateStopping);
  return session->inputController->hasMultipleScans;
}

bool finishDecompress(DecompressSession* session) {
  const int state = session->state;
  if ((state == kDStateScanning || state == kDStateRawOk) && !session->bufferedImage) {
    finishDecoderThreads(session); // ended already when every row was read
    // Finishing is allowed only after every output scanline has been read.
    if (session->outputScanline < session->outputHeight) fatal(session, kTooLittleData);
    if (session->master != nullptr) session->master->finishOutputPass(session);
    session->state = kDStateStopping;
  } else if (state == kDStateBufImage) {
    session->state = kDStateStopping;
  } else if (state != kDStateStopping) {
    fatal(session, kBadState, {state});
  }
  // Read on to EOI; a suspension gives false and the call is repeated later.
  while (!session->inputController->eoiReached) {
    if (session->inputController->consumeInput(session) == kSuspended) return false;
  }
  // The source is closed only after EOI has been read.
  session->source->termSource(session);
  endImage(session);
  return true;
}

// Scaled block size s: the smallest of 1..15 with scaleNum/scaleDenom <= s/blockSize.
void coreOutputDimensions(DecompressSession* session) {
  if (session->blockSize <= 0) fatal(session, kBadState, {session->state}); // no header read yet
  // Example: blockSize 8 with scale 1/2 gives wanted 8; s 4 is the first where 2 * s reaches 8, so
  // scaled is 4.
  const uint64_t wanted = static_cast<uint64_t>(session->scaleNum) * static_cast<uint64_t>(session->blockSize);
  // If no s from 1 to 15 satisfies the test, 16 is used.
  int scaled = kMaxScaledBlock;
  for (int s = 1; s < kMaxScaledBlock; ++s) {
    if (wanted <= static_cast<uint64_t>(session->scaleDenom) * static_cast<uint64_t>(s)) {
      scaled = s;
      break;
    }
  }
  const auto blockSize = static_cast<uint64_t>(session->blockSize);
  // Rounded up so partial blocks still give output: width 100 at scaled 4 with blockSize 8 gives
  // (400 + 7) / 8 = 50.
  session->outputWidth =
      static_cast<uint32_t>((session->imageWidth * static_cast<uint64_t>(scaled) + blockSize - 1) / blockSize);
  session->outputHeight =
      static_cast<uint32_t>((session->imageHeight * static_cast<uint64_t>(scaled) + blockSize - 1) / blockSize);
  // Every component gets the same scaled block size in both directions.
  session->minDctHScaled = scaled;
  session->minDctVScaled = scaled;
  for (int ci = 0; ci < session->componentCount; ++ci) {
    session->components[ci].dctHScaledSize = scaled;
    session->components[ci].dctVScaledSize = scaled;
  }
}

} // namespace codec
