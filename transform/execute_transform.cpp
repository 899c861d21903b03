// SPDX-License-Identifier: MIT
// Moving coefficient blocks for a prepared crop or drop. Whole blocks are
// copied or cleared row by row; no coefficient value is changed here (the
// orientation kinds have their own file).
#include <algorithm>
#include <cstring>

#include "codec/common/memory_manager.h"
#include "transform/transform_request.h"

namespace transform {

using codec::BlockArray;
using codec::BlockRow;
using codec::CompressSession;
using codec::DecompressSession;

namespace {

// One block row of an array, reached through the source session's manager.
BlockRow blockRow(DecompressSession* source, BlockArray array, uint32_t row, bool writable) {
  return source->memory->accessVirtBlockArray(source, array, row, 1, writable)[0];
}

// All-zero blocks decode to the middle grey level (neutral colour in chrominance).
void zeroBlocks(BlockRow row, uint32_t count) {
  if (count > 0) std::memset(row, 0, count * sizeof(codec::CoefBlock));
}

// Block rows of a component's array that the encoder reads: whole iMCU rows.
uint32_t codedRows(const codec::ComponentInfo& comp) {
  uint32_t v = comp.vSampling;
  return (comp.heightInBlocks + v - 1) / v * v;
}

// Plain crop: the output lies inside the source.
void cropBlocks(DecompressSession* source, CompressSession* destination, BlockArray* sourceArrays,
                const TransformRequest* request) {
  for (int ci = 0; ci < destination->componentCount; ci++) {
    const codec::ComponentInfo& comp = destination->components[ci];
    uint32_t xb = comp.hSampling * request->xOffsetIMCU;
    uint32_t yb = comp.vSampling * request->yOffsetIMCU;
    for (uint32_t r = 0; r < codedRows(comp); r++) {
      BlockRow out = blockRow(source, request->workspaceArrays[ci], r, true);
      BlockRow in = blockRow(source, sourceArrays[ci], r + yb, false);
      codec::copyBlockRow(in + xb, out, comp.widthInBlocks);
    }
  }
}

// Crop with extension: the source's iMCUs sit at (xb, yb) blocks in a
// mid-grey field. Its partial last iMCU column and row are copied whole, so
// that every pixel of the image is kept; only what lies past them is grey.
void cropBlocksExtendZero(DecompressSession* source, CompressSession* destination, BlockArray* sourceArrays,
                          const TransformRequest* request) {
  const uint32_t unitX = destination->maxHSampling * destination->minDctHScaled;
  const uint32_t unitY = destination->maxVSampling * destination->minDctVScaled;
  uint32_t cols = (source->outputWidth + unitX - 1) / unitX;
  uint32_t rows = (source->outputHeight + unitY - 1) / unitY;
  bool wider = destination->jpegWidth > source->outputWidth;
  bool taller = destination->jpegHeight > source->outputHeight;
  for (int ci = 0; ci < destination->componentCount; ci++) {
    const codec::ComponentInfo& comp = destination->components[ci];
    uint32_t width = comp.widthInBlocks;
    uint32_t xb = comp.hSampling * request->xOffsetIMCU;
    uint32_t yb = comp.vSampling * request->yOffsetIMCU;
    uint32_t compWidth = cols * comp.hSampling;
    uint32_t compHeight = rows * comp.vSampling;
    uint32_t left = std::min(xb, width);
    uint32_t copied = std::min(compWidth, width - left);
    for (uint32_t r = 0; r < codedRows(comp); r++) {
      BlockRow out = blockRow(source, request->workspaceArrays[ci], r, true);
      uint32_t sourceRow = r + yb;
      if (taller) {
        if (r < yb || r >= yb + compHeight) {
          zeroBlocks(out, width);
          continue;
        }
        sourceRow = r - yb;
      }
      BlockRow in = blockRow(source, sourceArrays[ci], sourceRow, false);
      if (wider) {
        zeroBlocks(out, left);
        codec::copyBlockRow(in, out + left, copied);
        zeroBlocks(out + left + copied, width - left - copied);
      } else {
        codec::copyBlockRow(in + xb, out, width);
      }
    }
  }
}

// Drop: the drop image's blocks, from its top-left block, replace the base's
// in place. Blocks that the drop image does not have (a drop whose sampling
// is a smaller multiple of the base's, taking the base's partial edge iMCU)
// and components it lacks become zero; nothing outside its arrays is read.
void dropBlocks(DecompressSession* source, CompressSession* destination, BlockArray* sourceArrays,
                const TransformRequest* request) {
  DecompressSession* drop = request->dropSource;
  for (int ci = 0; ci < destination->componentCount; ci++) {
    const codec::ComponentInfo& comp = destination->components[ci];
    uint32_t xb = comp.hSampling * request->xOffsetIMCU;
    uint32_t yb = comp.vSampling * request->yOffsetIMCU;
    uint32_t copyWidth = comp.hSampling * request->dropWidthIMCU;
    uint32_t copyRows = comp.vSampling * request->dropHeightIMCU;
    bool present = ci < drop->componentCount;
    uint32_t dropCols = present ? std::min(copyWidth, drop->components[ci].widthInBlocks) : 0;
    uint32_t dropRows = present ? drop->components[ci].heightInBlocks : 0;
    for (uint32_t r = 0; r < copyRows; r++) {
      BlockRow out = blockRow(source, sourceArrays[ci], yb + r, true) + xb;
      if (r < dropRows) {
        codec::copyBlockRow(blockRow(source, request->dropArrays[ci], r, false), out, dropCols);
        zeroBlocks(out + dropCols, copyWidth - dropCols);
      } else {
        zeroBlocks(out, copyWidth);
      }
    }
  }
}

} // namespace

void executeTransform(DecompressSession* source, CompressSession* destination, BlockArray* sourceArrays,
                      const TransformRequest* request) {
  if (isOrientation(request->kind)) {
    orientBlocks(source, destination, sourceArrays, request);
  } else if (request->kind == TransformNone || request->kind == TransformGrayscale) {
    if (request->resultWidth > source->outputWidth || request->resultHeight > source->outputHeight)
      cropBlocksExtendZero(source, destination, sourceArrays, request);
    else if (request->xOffsetIMCU != 0 || request->yOffsetIMCU != 0)
      cropBlocks(source, destination, sourceArrays, request);
  } else if (request->kind == TransformDrop && request->dropWidthIMCU != 0 && request->dropHeightIMCU != 0) {
    dropBlocks(source, destination, sourceArrays, request);
  }
}

} // namespace transform
