// SPDX-License-Identifier: MIT
// The input controller: between scans it consumes markers and sets up frame
// and scan geometry; inside a scan it hands input to the coefficient
// controller's consumeData.
#include "codec/common/memory_manager.h"
#include "codec/decoder/input_geometry.h"

namespace codec {
namespace {

constexpr int kBeforeFirstScan = 1; // inHeaders: no SOS seen yet
constexpr int kAfterPseudoScan = 2; // inHeaders: only a pseudo SOS seen
constexpr int kInScans = 0;         // inHeaders: scan data has started

void startInputPass(DecompressSession* session);

// The form of consumeInput used between scans.
int consumeMarkers(DecompressSession* session) {
  InputController* ic = session->inputController;
  if (ic->eoiReached) return kReachedEoi;
  for (;;) {
    switch (session->markerReader->readMarkers(session)) {
      case kReachedSos:
        if (ic->inHeaders != kInScans) {
          if (ic->inHeaders == kBeforeFirstScan) initialSetup(session);
          if (session->compsInScan == 0) {
            ic->inHeaders = kAfterPseudoScan;
            continue;
          }
          // The first scan's own setup waits for startInputPass.
          ic->inHeaders = kInScans;
          return kReachedSos;
        }
        if (!ic->hasMultipleScans) fatal(session, kEoiExpected);
        if (session->compsInScan == 0) continue; // a pseudo scan between scans
        startInputPass(session);
        return kReachedSos;
      case kReachedEoi:
        ic->eoiReached = true;
        if (ic->inHeaders != kInScans) {
          if (session->markerReader->sawSOF) fatal(session, kSofNoSos);
        } else if (session->outputScanNumber > session->inputScanNumber) {
          session->outputScanNumber = session->inputScanNumber;
        }
        return kReachedEoi;
      default: return kSuspended;
    }
  }
}

// The state before any marker of a datastream has been read.
void clearInputState(InputController* ic) {
  ic->consumeInput = consumeMarkers;
  ic->hasMultipleScans = false;
  ic->eoiReached = false;
  ic->inHeaders = kBeforeFirstScan;
}

void resetInputController(DecompressSession* session) {
  clearInputState(session->inputController);
  session->errorManager->resetErrorManager(session);
  session->markerReader->resetMarkerReader(session);
  session->coefBits = nullptr;
}

void startInputPass(DecompressSession* session) {
  perScanSetup(session);
  latchQuantTables(session);
  session->entropyDecoder->startPass(session);
  session->coefController->startInputPass(session);
  session->inputController->consumeInput = session->coefController->consumeData;
}

void finishInputPass(DecompressSession* session) {
  session->entropyDecoder->finishPass(session);
  session->inputController->consumeInput = consumeMarkers;
}

} // namespace

void initInputController(DecompressSession* session) {
  auto* ic =
      static_cast<InputController*>(session->memory->allocSmall(session, kPoolPermanent, sizeof(InputController)));
  session->inputController = ic;
  ic->resetInputController = resetInputController;
  ic->startInputPass = startInputPass;
  ic->finishInputPass = finishInputPass;
  clearInputState(ic);
}

} // namespace codec
