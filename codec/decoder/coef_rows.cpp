// SPDX-License-Identifier: MIT
// The decoder's coefficient controller in row mode: the single scan of a
// sequential file is decoded one iMCU row at a time into a buffer of one
// iMCU row per component, which the caller takes before the next row
// (T.81 A.2.3: MCU order of an interleaved scan; A.2.2 for one component).
#include <cstring>
#include <new>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/coef_controller_private.h"

namespace codec {

namespace {

void startInputPass(DecompressSession* session) {
  session->inputIMCURow = 0;
  startInputIMCURow(session);
}

// Sequential decoding writes only the coefficients it finds: every block
// of the buffer starts zero, as the whole-image arrays do.
void clearRowBuffer(DecompressSession* session, CoefController* c) {
  for (int ci = 0; ci < session->compsInScan; ci++) {
    const ComponentInfo* comp = session->curCompInfo[ci];
    BlockRows rows = c->rowBuffer[comp->componentIndex];
    const size_t width = static_cast<size_t>(roundUp(static_cast<int32_t>(comp->widthInBlocks), comp->hSampling));
    for (int y = 0; y < comp->vSampling; y++) std::memset(rows[y], 0, width * sizeof(CoefBlock));
  }
}

// Decodes the current iMCU row into the buffer; a row resumed after a
// suspension keeps what it had.
int consumeDataRow(DecompressSession* session) {
  CoefController* c = coefControllerOf(session);
  if (c->mcuVertOffset == 0 && c->mcuCtr == 0) clearRowBuffer(session, c);
  BlockRows rows[kMaxCompsInScan];
  for (int ci = 0; ci < session->compsInScan; ci++) rows[ci] = c->rowBuffer[session->curCompInfo[ci]->componentIndex];
  return decodeIMCURow(session, rows);
}

} // namespace

void initRowCoefController(DecompressSession* session) {
  void* memory = session->memory->allocSmall(session, kPoolImage, sizeof(CoefController));
  auto* c = new (memory) CoefController{};
  c->startInputPass = startInputPass;
  c->consumeData = consumeDataRow;
  c->coefArrays = nullptr;
  session->coefController = c;
  // Whole MCUs wide, so that the dummy blocks of the right edge MCU have room.
  for (int ci = 0; ci < session->componentCount; ci++) {
    const ComponentInfo& comp = session->components[ci];
    auto width = static_cast<uint32_t>(roundUp(static_cast<int32_t>(comp.widthInBlocks), comp.hSampling));
    c->rowBuffer[ci] =
        session->memory->allocBlockArray(session, kPoolImage, width, static_cast<uint32_t>(comp.vSampling));
  }
}

} // namespace codec
