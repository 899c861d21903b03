// SPDX-License-Identifier: MIT
// Output control: the public calls that decode to pixels (scanlines, raw
// downsampled rows, buffered-image passes).
#include "codec/decoder/decompress_master.h"
#include "codec/pixels/pixel_pipeline.h"

namespace codec {
namespace {

// Drives output through the session states. startDecompress creates the master and, for a
// multi-scan file, absorbs all input before the first output pass. readScanlines or readRawData
// then deliver rows, and buffered-image callers bracket each pass with startOutput and
// finishOutput. The state checks let a call that returned false on a suspended source be repeated
// and resume where it stopped.
void callMonitor(DecompressSession* session) {
  if (session->progress != nullptr && session->progress->progressMonitor != nullptr)
    session->progress->progressMonitor(session);
}

// Progress of an output pass: rows delivered out of outputHeight.
void reportOutputProgress(DecompressSession* session) {
  if (session->progress == nullptr) return;
  session->progress->passCounter = int32_t(session->outputScanline);
  session->progress->passLimit = int32_t(session->outputHeight);
  callMonitor(session);
}

// Absorbs a multi-scan file into the coefficient arrays; false when the source suspended.
bool preloadWholeFile(DecompressSession* session) {
  for (;;) {
    callMonitor(session);
    const int result = session->inputController->consumeInput(session);
    if (result == kSuspended) return false;
    if (result == kReachedEoi) return true;
    ProgressMonitor* progress = session->progress;
    if (progress != nullptr && (result == kReachedSos || result == kRowCompleted)) {
      // When the scan estimate runs out, the limit grows by the image's iMCU rows, so the counter
      // stays below it.
      if (++progress->passCounter >= progress->passLimit) progress->passLimit += int32_t(session->totalIMCURows);
    }
  }
}

// Sets up an output pass, running the counting pass of two-pass quantization
// first when there is one; false when the source suspended.
bool setupOutputPass(DecompressSession* session) {
  // A repeated call after suspension finds state 204 and does not prepare the pass again.
  if (session->state != kDStatePreScan) {
    session->master->prepareForOutputPass(session);
    session->outputScanline = 0;
    session->state = kDStatePreScan;
  }
  while (session->master->isDummyPass) {
    while (session->outputScanline < session->outputHeight) {
      reportOutputProgress(session);
      const uint32_t before = session->outputScanline;
      session->mainController->processData(session, nullptr, &session->outputScanline, 0);
      // No row advanced means the source suspended. The state stays 204, so the next call resumes
      // this counting pass.
      if (session->outputScanline == before) return false;
    }
    session->master->finishOutputPass(session);
    session->master->prepareForOutputPass(session);
    session->outputScanline = 0;
  }
  session->state = session->rawDataOut ? kDStateRawOk : kDStateScanning;
  return true;
}

} // namespace

bool startDecompress(DecompressSession* session) {
  if (session->state == kDStateReady) {
    initDecompressMaster(session);
    // Buffered-image callers choose each scan with startOutput, so no preload or output pass is
    // set up here.
    if (session->bufferedImage) {
      session->state = kDStateBufImage;
      return true;
    }
    session->state = kDStatePreload;
  }
  if (session->state == kDStatePreload) {
    // Returning false leaves state 203, so a repeated call resumes the preload. Afterwards output
    // shows the last scan read.
    if (session->inputController->hasMultipleScans && !preloadWholeFile(session)) return false;
    session->outputScanNumber = session->inputScanNumber;
  } else if (session->state != kDStatePreScan) {
    fatal(session, kBadState, {session->state});
  }
  return setupOutputPass(session);
}

uint32_t readScanlines(DecompressSession* session, SampleRows rows, uint32_t maxLines) {
  if (session->state != kDStateScanning) fatal(session, kBadState, {session->state});
  if (session->outputScanline >= session->outputHeight) {
    warn(session, kWarnTooMuchData);
    return 0;
  }
  reportOutputProgress(session);
  uint32_t rowCount = 0;
  session->mainController->processData(session, rows, &rowCount, maxLines);
  session->outputScanline += rowCount;
  return rowCount;
}

uint32_t readRawData(DecompressSession* session, SampleRows* planes, uint32_t maxLines) {
  if (session->state != kDStateRawOk) fatal(session, kBadState, {session->state});
  if (session->outputScanline >= session->outputHeight) {
    warn(session, kWarnTooMuchData);
    return 0;
  }
  reportOutputProgress(session);
  // Each successful call delivers a whole iMCU row: maxVSampling 2 with blocks scaled to 8 gives
  // 16 rows, so maxLines must be at least 16.
  const uint32_t rowsPerCall = uint32_t(session->maxVSampling * session->minDctVScaled);
  if (maxLines < rowsPerCall) fatal(session, kBufferSize);
  // On suspension neither the row count nor outputScanline advances, so the same call can be
  // repeated.
  if (session->coefController->decompressData(session, planes) == kSuspended) return 0;
  session->outputScanline += rowsPerCall;
  return rowsPerCall;
}

bool startOutput(DecompressSession* session, int scanNumber) {
  if (session->state != kDStateBufImage && session->state != kDStatePreScan)
    fatal(session, kBadState, {session->state});
  // Scan numbers start at 1. After EOI, a request past the last scan read, such as 10 of 6, is
  // clamped to 6.
  if (scanNumber <= 0) scanNumber = 1;
  if (session->inputController->eoiReached && scanNumber > session->inputScanNumber)
    scanNumber = session->inputScanNumber;
  session->outputScanNumber = scanNumber;
  return setupOutputPass(session);
}

bool finishOutput(DecompressSession* session) {
  // State 208 is set before reading on, so a repeat after suspension skips finishOutputPass and
  // the pass is not counted twice.
  if ((session->state == kDStateScanning || session->state == kDStateRawOk) && session->bufferedImage) {
    session->master->finishOutputPass(session);
    session->state = kDStateBufPost;
  } else if (session->state != kDStateBufPost) {
    fatal(session, kBadState, {session->state});
  }
  // Reads input until a scan after the one shown has started, or EOI is reached.
  while (session->inputScanNumber <= session->outputScanNumber && !session->inputController->eoiReached)
    if (session->inputController->consumeInput(session) == kSuspended) return false;
  session->state = kDStateBufImage;
  return true;
}

void newColormap(DecompressSession* session) {
  // Valid only between buffered passes, and the call always ends in a fatal error.
  if (session->state != kDStateBufImage) fatal(session, kBadState, {session->state});
  // An external colour map needs the two-pass quantizer, which this codec does not have.
  if (session->quantizeColors && session->enableExternalQuant && session->colormap != nullptr)
    fatal(session, kNotCompiled);
  fatal(session, kModeChange);
}

} // namespace codec
