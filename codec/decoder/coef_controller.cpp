// SPDX-License-Identifier: MIT
// The decoder's coefficient controller, input side: whole-image coefficient
// arrays per component and the MCU loop that fills them scan by scan
// (T.81 A.2: MCU order of interleaved and non-interleaved scans).
#include <new>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/coef_controller_private.h"

namespace codec {

namespace {

constexpr int kSmoothingRowFactor = 3; // progressive: an iMCU row and its two neighbours

void startInputPass(DecompressSession* session) {
  session->inputIMCURow = 0;
  startInputIMCURow(session);
}

// Full-buffer input: decodes one iMCU row of the current scan into the arrays.
int consumeDataFull(DecompressSession* session) {
  CoefController* c = coefControllerOf(session);
  MemoryManager* mem = session->memory;
  BlockRows rows[kMaxCompsInScan];
  for (int ci = 0; ci < session->compsInScan; ci++) {
    const ComponentInfo* comp = session->curCompInfo[ci];
    auto vs = static_cast<uint32_t>(comp->vSampling);
    rows[ci] =
        mem->accessVirtBlockArray(session, c->wholeImage[comp->componentIndex], session->inputIMCURow * vs, vs, true);
  }
  return decodeIMCURow(session, rows);
}

// Single-pass mode: input is driven by the output side.
int consumeDataNone(DecompressSession*) { return kSuspended; }

// Requests the whole-image arrays: sizes rounded up to whole MCUs so the dummy
// blocks of edge MCUs have storage; progressive frames access three iMCU rows.
void requestArrays(DecompressSession* session, CoefController* c) {
  MemoryManager* mem = session->memory;
  for (int ci = 0; ci < session->componentCount; ci++) {
    const ComponentInfo& comp = session->components[ci];
    auto width = static_cast<uint32_t>(roundUp(static_cast<int32_t>(comp.widthInBlocks), comp.hSampling));
    auto height = static_cast<uint32_t>(roundUp(static_cast<int32_t>(comp.heightInBlocks), comp.vSampling));
    auto access = static_cast<uint32_t>(comp.vSampling * (session->progressiveMode ? kSmoothingRowFactor : 1));
    c->wholeImage[ci] = mem->requestVirtBlockArray(session, kPoolImage, true, width, height, access);
  }
  c->coefArrays = c->wholeImage;
}

} // namespace

// T.81 A.2.2/A.2.3: MCU rows per iMCU row; the last iMCU row of a
// non-interleaved scan may hold fewer block rows.
void startInputIMCURow(DecompressSession* session) {
  CoefController* c = coefControllerOf(session);
  if (session->compsInScan > 1) {
    c->mcuRowsPerIMCURow = 1;
  } else if (session->inputIMCURow < session->totalIMCURows - 1) {
    c->mcuRowsPerIMCURow = session->curCompInfo[0]->vSampling;
  } else {
    c->mcuRowsPerIMCURow = session->curCompInfo[0]->lastRowHeight;
  }
  c->mcuCtr = 0;
  c->mcuVertOffset = 0;
}

int finishInputIMCURow(DecompressSession* session) {
  if (++session->inputIMCURow < session->totalIMCURows) {
    startInputIMCURow(session);
    return kRowCompleted;
  }
  session->inputController->finishInputPass(session);
  return kScanCompleted;
}

int decodeIMCURow(DecompressSession* session, BlockRows* rows) {
  CoefController* c = coefControllerOf(session);
  const auto runDecoder = session->blocksInMcu == 1 ? session->entropyDecoder->decodeMcuRun : nullptr;
  for (int yOffset = c->mcuVertOffset; yOffset < c->mcuRowsPerIMCURow; yOffset++) {
    if (runDecoder != nullptr) { // one block per MCU: the whole MCU row in one call
      const uint32_t count = session->mcusPerRow - c->mcuCtr;
      const ComponentInfo* comp = session->curCompInfo[0];
      const size_t blockRow = size_t{session->inputIMCURow} * static_cast<uint32_t>(comp->vSampling) + yOffset;
      const size_t firstBlock = blockRow * comp->widthInBlocks + c->mcuCtr;
      const uint32_t done = runDecoder(session, rows[0][yOffset] + c->mcuCtr, count, firstBlock);
      if (done < count) {
        c->mcuVertOffset = yOffset;
        c->mcuCtr += done;
        return kSuspended;
      }
      c->mcuCtr = 0;
      continue;
    }
    for (uint32_t mcu = c->mcuCtr; mcu < session->mcusPerRow; mcu++) {
      int blockNo = 0;
      for (int ci = 0; ci < session->compsInScan; ci++) {
        const ComponentInfo* comp = session->curCompInfo[ci];
        uint32_t startCol = mcu * static_cast<uint32_t>(comp->mcuWidth);
        for (int y = 0; y < comp->mcuHeight; y++) {
          BlockRow row = rows[ci][yOffset + y] + startCol;
          for (int x = 0; x < comp->mcuWidth; x++) c->mcuBuffer[blockNo++] = row + x;
        }
      }
      if (!session->entropyDecoder->decodeMcu(session, c->mcuBuffer)) {
        c->mcuVertOffset = yOffset;
        c->mcuCtr = mcu;
        return kSuspended;
      }
    }
    c->mcuCtr = 0;
  }
  return finishInputIMCURow(session);
}

void initDecoderCoefController(DecompressSession* session, bool needFullBuffer) {
  void* memory = session->memory->allocSmall(session, kPoolImage, sizeof(CoefController));
  auto* c = new (memory) CoefController{};
  c->startInputPass = startInputPass;
  session->coefController = c;
  if (needFullBuffer) {
    requestArrays(session, c);
    c->consumeData = consumeDataFull;
  } else {
    size_t size = kMaxBlocksInMcu * sizeof(CoefBlock);
    c->workspace = static_cast<CoefBlock*>(session->memory->allocLarge(session, kPoolImage, size));
    for (int b = 0; b < kMaxBlocksInMcu; b++) c->mcuBuffer[b] = &c->workspace[b]; // the same for every MCU
    // DC-only blocks are written at position 0 alone: zero them once here.
    if (session->limSe == 0) {
      for (int b = 0; b < kMaxBlocksInMcu; b++) {
        for (Coef& coef : c->workspace[b]) coef = 0;
      }
    }
    c->consumeData = consumeDataNone;
    c->coefArrays = nullptr;
  }
  initCoefOutputSide(session, needFullBuffer); // startOutputPass and decompressData (coef_output.cpp)
}

} // namespace codec
