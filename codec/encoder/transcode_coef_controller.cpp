// SPDX-License-Identifier: MIT
// Coefficient controller for stored coefficients: hands the entropy encoder
// one MCU at a time straight from the caller's block arrays (or from the
// iMCU row the caller feeds), and fills MCU positions past the right and
// bottom image edges with dummy blocks (T.81 A.2.4: the MCU grid covers
// whole MCUs).
#include <cstring>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_params.h"
#include "codec/encoder/compress_session.h"

namespace codec {

namespace {

struct TranscodeCoefController : CompressCoefController {
  uint32_t iMCURowNum;    // iMCU row now being coded
  uint32_t mcuCounter;    // MCU column to resume at
  int mcuVertOffset;      // MCU row within the iMCU row to resume at
  int mcuRowsPerIMCURow;  // MCU rows in this iMCU row
  BlockArray* wholeImage; // the caller's arrays, indexed by component, or null: rows are fed
  BlockRows* fedRows;     // fed rows: the iMCU row now being coded, indexed by component
  bool passRunning;       // fed rows: a pass has started and not yet had its last row
  bool passesDone;        // fed rows: the last pass has had its last row
  CoefBlock* dummyBlocks; // kMaxBlocksInMcu blocks, AC always zero
};

TranscodeCoefController* controllerOf(CompressSession* session) {
  return static_cast<TranscodeCoefController*>(session->coefController);
}

void startIMCURow(CompressSession* session) {
  TranscodeCoefController* coef = controllerOf(session);
  if (session->compsInScan > 1) {
    coef->mcuRowsPerIMCURow = 1;
  } else {
    const ComponentInfo* comp = session->curCompInfo[0];
    coef->mcuRowsPerIMCURow = coef->iMCURowNum < session->totalIMCURows - 1 ? comp->vSampling : comp->lastRowHeight;
  }
  coef->mcuCounter = 0;
  coef->mcuVertOffset = 0;
}

void startPass(CompressSession* session, int bufferMode) {
  if (bufferMode != DrainSaved) fatal(session, kBadBufferMode);
  controllerOf(session)->iMCURowNum = 0;
  startIMCURow(session);
}

// A dummy block repeats the DC of the block before it, so its DC difference is 0.
CoefBlock* dummyBlock(TranscodeCoefController* coef, CoefBlock** list, int index) {
  CoefBlock* dummy = &coef->dummyBlocks[index];
  (*dummy)[0] = index > 0 ? (*list[index - 1])[0] : 0;
  return dummy;
}

bool compressData(CompressSession* session, SampleRows*) {
  TranscodeCoefController* coef = controllerOf(session);
  const bool lastRow = coef->iMCURowNum == session->totalIMCURows - 1;
  if (coef->wholeImage == nullptr && coef->fedRows == nullptr) fatal(session, kBadBufferMode);
  BlockRows rows[kMaxCompsInScan];
  for (int ci = 0; ci < session->compsInScan; ci++) {
    const ComponentInfo* comp = session->curCompInfo[ci];
    if (coef->wholeImage == nullptr)
      rows[ci] = coef->fedRows[comp->componentIndex];
    else
      rows[ci] = session->memory->accessVirtBlockArray(session, coef->wholeImage[comp->componentIndex],
                                                       coef->iMCURowNum * comp->vSampling, comp->vSampling, false);
  }
  CoefBlock* mcu[kMaxBlocksInMcu];
  for (int y = coef->mcuVertOffset; y < coef->mcuRowsPerIMCURow; y++) {
    for (uint32_t col = coef->mcuCounter; col < session->mcusPerRow; col++) {
      int n = 0;
      for (int ci = 0; ci < session->compsInScan; ci++) {
        const ComponentInfo* comp = session->curCompInfo[ci];
        const uint32_t startCol = col * comp->mcuWidth;
        const int realCount = col < session->mcusPerRow - 1 ? comp->mcuWidth : comp->lastColWidth;
        for (int r = 0; r < comp->mcuHeight; r++) {
          int x = 0;
          if (!lastRow || y + r < comp->lastRowHeight) {
            BlockRow row = rows[ci][y + r];
            for (; x < realCount; x++) mcu[n++] = &row[startCol + x];
          }
          for (; x < comp->mcuWidth; x++, n++) mcu[n] = dummyBlock(coef, mcu, n);
        }
      }
      if (!session->entropyEncoder->encodeMcu(session, mcu)) {
        coef->mcuVertOffset = y;
        coef->mcuCounter = col;
        return false;
      }
    }
    coef->mcuCounter = 0;
  }
  coef->iMCURowNum++;
  startIMCURow(session);
  return true;
}

} // namespace

void initTranscodeCoefController(CompressSession* session, BlockArray* coefArrays) {
  auto* coef = static_cast<TranscodeCoefController*>(
      session->memory->allocSmall(session, kPoolImage, sizeof(TranscodeCoefController)));
  session->coefController = coef;
  coef->startPass = startPass;
  coef->compressData = compressData;
  coef->iMCURowNum = 0;
  coef->mcuCounter = 0;
  coef->mcuVertOffset = 0;
  coef->mcuRowsPerIMCURow = 0;
  coef->wholeImage = coefArrays;
  coef->fedRows = nullptr;
  coef->passRunning = false;
  coef->passesDone = false;
  coef->dummyBlocks =
      static_cast<CoefBlock*>(session->memory->allocLarge(session, kPoolImage, sizeof(CoefBlock) * kMaxBlocksInMcu));
  std::memset(coef->dummyBlocks, 0, sizeof(CoefBlock) * kMaxBlocksInMcu);
}

void writeCoefficientRow(CompressSession* session, BlockRows* rows) {
  requireState(session, kCStateWrCoefs);
  TranscodeCoefController* coef = controllerOf(session);
  if (coef->wholeImage != nullptr || coef->passesDone) fatal(session, kBadBufferMode);
  if (!coef->passRunning) {
    session->master->prepareForPass(session);
    coef->passRunning = true;
  }
  coef->fedRows = rows;
  const bool fed = session->coefController->compressData(session, nullptr);
  coef->fedRows = nullptr;
  if (!fed) fatal(session, kCantSuspend);
  if (coef->iMCURowNum < session->totalIMCURows) return;
  coef->passRunning = false;
  coef->passesDone = session->master->isLastPass;
  session->master->finishPass(session);
}

bool coefficientPassesDone(CompressSession* session) { return controllerOf(session)->passesDone; }

} // namespace codec
