// SPDX-License-Identifier: MIT
// Frame and scan geometry: image limits, the basic DCT block size, component
// sizes in blocks, iMCU rows, MCU composition (T.81 A.1, A.2) and the latching
// of quantization tables.
#include <cstring>

#include "codec/common/memory_manager.h"
#include "codec/decoder/input_geometry.h"

namespace codec {
namespace {

constexpr int kMinPrecision = 8; // sample precisions accepted (T.81 B.2.2)
constexpr int kMaxPrecision = 12;
constexpr int kMaxBlockSize = 16; // largest DCT block edge

// Block size n coded with Se = n*n-1, or 0 when Se names no square block.
int blockSizeFromSe(int se) {
  for (int n = 1; n <= kMaxBlockSize; ++n) {
    if (se == n * n - 1) return n;
  }
  return 0;
}

// Sets blockSize, naturalOrder and limSe.
void selectBlockSize(DecompressSession* session) {
  if (session->isBaseline || (session->progressiveMode && session->compsInScan != 0)) {
    session->blockSize = kDctSize;
    session->naturalOrder = jpegNaturalOrder;
    session->limSe = kDctSize2 - 1;
    return;
  }
  // A sequential non-baseline frame (or a progressive frame opened by a pseudo
  // scan) tells its block size through the Se of its first scan.
  const int n = blockSizeFromSe(session->Se);
  if (n == 0) fatal(session, kBadProgression, {session->Ss, session->Se, session->Ah, session->Al});
  session->blockSize = n;
  if (n == 1) {
    session->naturalOrder = jpegNaturalOrder;
    session->limSe = 0;
  } else if (n < kDctSize) {
    session->naturalOrder = naturalOrderForCount(n * n);
    session->limSe = session->Se;
  } else {
    session->naturalOrder = jpegNaturalOrder;
    session->limSe = kDctSize2 - 1;
  }
}

} // namespace

void initialSetup(DecompressSession* session) {
  if (static_cast<int32_t>(session->imageHeight) > static_cast<int32_t>(kMaxDimension) ||
      static_cast<int32_t>(session->imageWidth) > static_cast<int32_t>(kMaxDimension)) {
    fatal(session, kImageTooBig, {static_cast<int>(kMaxDimension)});
  }
  if (session->dataPrecision < kMinPrecision || session->dataPrecision > kMaxPrecision) {
    fatal(session, kBadPrecision, {session->dataPrecision});
  }
  if (session->componentCount > kMaxComponents) {
    fatal(session, kComponentCount, {session->componentCount, kMaxComponents});
  }
  session->maxHSampling = 1;
  session->maxVSampling = 1;
  for (int ci = 0; ci < session->componentCount; ++ci) {
    const ComponentInfo& comp = session->components[ci];
    if (comp.hSampling <= 0 || comp.hSampling > kMaxSampling || comp.vSampling <= 0 || comp.vSampling > kMaxSampling) {
      fatal(session, kBadSampling);
    }
    if (comp.hSampling > session->maxHSampling) session->maxHSampling = comp.hSampling;
    if (comp.vSampling > session->maxVSampling) session->maxVSampling = comp.vSampling;
  }

  selectBlockSize(session);
  const int blockSize = session->blockSize;
  const auto width = static_cast<int32_t>(session->imageWidth);
  const auto height = static_cast<int32_t>(session->imageHeight);
  session->minDctHScaled = blockSize;
  session->minDctVScaled = blockSize;
  for (int ci = 0; ci < session->componentCount; ++ci) {
    ComponentInfo& comp = session->components[ci];
    comp.dctHScaledSize = blockSize;
    comp.dctVScaledSize = blockSize;
    comp.widthInBlocks = static_cast<uint32_t>(divRoundUp(width * comp.hSampling, session->maxHSampling * blockSize));
    comp.heightInBlocks = static_cast<uint32_t>(divRoundUp(height * comp.vSampling, session->maxVSampling * blockSize));
    comp.downsampledWidth = static_cast<uint32_t>(divRoundUp(width * comp.hSampling, session->maxHSampling));
    comp.downsampledHeight = static_cast<uint32_t>(divRoundUp(height * comp.vSampling, session->maxVSampling));
    comp.componentNeeded = true;
    comp.quantTable = nullptr;
  }
  session->totalIMCURows = static_cast<uint32_t>(divRoundUp(height, session->maxVSampling * blockSize));
  session->inputController->hasMultipleScans =
      session->compsInScan < session->componentCount || session->progressiveMode;
}

// T.81 A.2.2 (non-interleaved) and A.2.3 (interleaved).
void perScanSetup(DecompressSession* session) {
  if (session->compsInScan == 1) {
    ComponentInfo* comp = session->curCompInfo[0];
    session->mcusPerRow = comp->widthInBlocks;
    session->mcuRowsInScan = comp->heightInBlocks;
    comp->mcuWidth = 1;
    comp->mcuHeight = 1;
    comp->mcuBlocks = 1;
    comp->mcuSampleWidth = comp->dctHScaledSize;
    comp->lastColWidth = 1;
    const int rows = static_cast<int>(comp->heightInBlocks % static_cast<uint32_t>(comp->vSampling));
    comp->lastRowHeight = rows == 0 ? comp->vSampling : rows;
    session->blocksInMcu = 1;
    session->mcuMembership[0] = 0;
    return;
  }
  if (session->compsInScan <= 0 || session->compsInScan > kMaxCompsInScan) {
    fatal(session, kComponentCount, {session->compsInScan, kMaxCompsInScan});
  }
  session->mcusPerRow = static_cast<uint32_t>(
      divRoundUp(static_cast<int32_t>(session->imageWidth), session->maxHSampling * session->blockSize));
  session->mcuRowsInScan = session->totalIMCURows;
  session->blocksInMcu = 0;
  for (int ci = 0; ci < session->compsInScan; ++ci) {
    ComponentInfo* comp = session->curCompInfo[ci];
    comp->mcuWidth = comp->hSampling;
    comp->mcuHeight = comp->vSampling;
    comp->mcuBlocks = comp->mcuWidth * comp->mcuHeight;
    comp->mcuSampleWidth = comp->mcuWidth * comp->dctHScaledSize;
    const int cols = static_cast<int>(comp->widthInBlocks % static_cast<uint32_t>(comp->mcuWidth));
    comp->lastColWidth = cols == 0 ? comp->mcuWidth : cols;
    const int rows = static_cast<int>(comp->heightInBlocks % static_cast<uint32_t>(comp->mcuHeight));
    comp->lastRowHeight = rows == 0 ? comp->mcuHeight : rows;
    if (session->blocksInMcu + comp->mcuBlocks > kMaxBlocksInMcu) fatal(session, kBadMcuSize);
    for (int b = 0; b < comp->mcuBlocks; ++b) session->mcuMembership[session->blocksInMcu++] = ci;
  }
}

// A component keeps the table it had at its first scan (T.81 A.1.4 allows a
// DQT between scans to redefine a slot for components not yet coded).
void latchQuantTables(DecompressSession* session) {
  for (int ci = 0; ci < session->compsInScan; ++ci) {
    ComponentInfo* comp = session->curCompInfo[ci];
    if (comp->quantTable != nullptr) continue;
    const int slot = comp->quantTableNo;
    if (slot < 0 || slot >= kNumQuantTables || session->quantTables[slot] == nullptr) {
      fatal(session, kNoQuantTable, {slot});
    }
    auto* copy = static_cast<QuantTable*>(session->memory->allocSmall(session, kPoolImage, sizeof(QuantTable)));
    std::memcpy(copy, session->quantTables[slot], sizeof(QuantTable));
    comp->quantTable = copy;
  }
}

} // namespace codec
