// SPDX-License-Identifier: MIT
// Private state of the decoder's coefficient controller, shared by its input
// side (coef_controller.cpp) and the output side that feeds the inverse DCT.
#pragma once

#include <cstdint>

#include "codec/decoder/decompress_session.h"

namespace codec {

// Low AC positions whose completeness decides block smoothing (T.81 K.8).
constexpr int kSmoothingLatchSize = 6;
// Row buffers of the ring when rows are decoded ahead on a second thread.
constexpr uint32_t kRowsAhead = 4;

class RowRing;
struct RestartSplit;

// The controller record: the public operations followed by the private state.
struct CoefController : DecoderCoefController {
  uint32_t mcuCtr;                       // MCUs done in the current MCU row (kept across a suspension)
  int mcuVertOffset;                     // MCU rows done within the current iMCU row
  int mcuRowsPerIMCURow;                 // MCU rows in the current iMCU row
  CoefBlock* mcuBuffer[kMaxBlocksInMcu]; // blocks of the current MCU, as handed to decodeMcu
  BlockArray wholeImage[kMaxComponents]; // full-buffer mode: one array per component
  int* coefBitsLatch;                    // smoothing: coefBits positions latched per output pass
  CoefBlock* workspace;                  // single-pass mode: kMaxBlocksInMcu blocks for one MCU
  BlockRows rowBuffer[kMaxComponents];   // row mode: one iMCU row of blocks per component
  // Row mode on two threads: a worker decodes ahead into a ring of row buffers.
  BlockRows aheadRows[kRowsAhead][kMaxComponents]; // the ring's buffers
  RowRing* ring;                                   // the worker, null when none runs
  uint32_t rowsTaken;                              // rows handed to the caller so far
  // Whole-image reading on two threads: a worker decodes the scan from a restart marker on.
  RestartSplit* split; // the worker and its part, null when none was started
  uint32_t splitMcu;   // first MCU the worker's part gave the arrays, 0 when one thread decoded all
};

inline CoefController* coefControllerOf(DecompressSession* session) {
  return static_cast<CoefController*>(session->coefController);
}

// Resets the per-row counters at the start of an input iMCU row.
void startInputIMCURow(DecompressSession* session);
// Ends an input iMCU row: kRowCompleted while rows remain, else the scan's
// input pass is finished and kScanCompleted given.
int finishInputIMCURow(DecompressSession* session);

// T.81 A.2: decodes the MCUs of the current iMCU row (from where a
// suspension left off) into `rows`, the block rows of that iMCU row of each
// component in the scan, in scan order; then finishInputIMCURow's result,
// or kSuspended.
int decodeIMCURow(DecompressSession* session, BlockRows* rows);

// Installs the output side: startOutputPass and decompressData (coef_output.cpp).
void initCoefOutputSide(DecompressSession* session, bool needFullBuffer);

} // namespace codec
