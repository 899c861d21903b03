// SPDX-License-Identifier: MIT
// Moving coefficient blocks for an orientation transform. Mirroring an
// N-point DCT (T.81 A.3.3) along an axis negates the coefficients of odd
// frequency along it; transposing the samples transposes the coefficients.
// Both are exact, so no coefficient value is rounded.
#include <vector>

#include "codec/common/memory_manager.h"
#include "transform/transform_request.h"

namespace transform {

using codec::BlockArray;
using codec::BlockRow;
using codec::Coef;
using codec::DecompressSession;

namespace {

constexpr int kRow = codec::kDctSize; // coefficients are stored row by row, v * kRow + u

// Where each output coefficient comes from, and whether it changes sign.
struct CoefficientMap {
  int from[codec::kDctSize2]; // source position of each output position
  int sign[codec::kDctSize2]; // 1, or -1 where the output coefficient is the source's negated
};

// Output coefficient (v, u) is the source's (v, u), or (u, v) when
// transposed, negated for odd u on a mirrored x axis and odd v on a mirrored y axis.
CoefficientMap coefficientMap(const AxisMapping& map) {
  CoefficientMap m{};
  for (int v = 0; v < kRow; v++) {
    for (int u = 0; u < kRow; u++) {
      int k = v * kRow + u;
      m.from[k] = map.transposed ? u * kRow + v : k;
      m.sign[k] = (map.mirrorX && (u & 1)) != (map.mirrorY && (v & 1)) ? -1 : 1;
    }
  }
  return m;
}

void orientBlock(const Coef* in, Coef* out, const CoefficientMap& m) {
  for (int k = 0; k < codec::kDctSize2; k++) out[k] = static_cast<Coef>(in[m.from[k]] * m.sign[k]);
}

// The source block index, along the source axis an output axis runs on, of
// output block `index`: `anchor` iMCUs of `blocks` blocks give the start
// (mirrored: the end) of the output's range.
uint32_t sourceIndex(uint32_t index, uint32_t anchor, uint32_t blocks, bool mirrored) {
  return mirrored ? anchor * blocks - 1 - index : anchor * blocks + index;
}

BlockRow blockRow(DecompressSession* source, BlockArray array, uint32_t row, bool writable) {
  return source->memory->accessVirtBlockArray(source, array, row, 1, writable)[0];
}

} // namespace

void orientBlocks(DecompressSession* source, codec::CompressSession* destination, BlockArray* sourceArrays,
                  const TransformRequest* request) {
  AxisMapping map = axisMapping(request->kind);
  CoefficientMap coefficients = coefficientMap(map);
  for (int ci = 0; ci < destination->componentCount; ci++) {
    const codec::ComponentInfo& comp = destination->components[ci];
    uint32_t h = comp.hSampling, v = comp.vSampling;
    uint32_t rows = (comp.heightInBlocks + v - 1) / v * v;
    uint32_t columns = (comp.widthInBlocks + h - 1) / h * h;
    if (!map.transposed) {
      for (uint32_t r = 0; r < rows; r++) {
        BlockRow out = blockRow(source, request->workspaceArrays[ci], r, true);
        BlockRow in = blockRow(source, sourceArrays[ci], sourceIndex(r, request->yOffsetIMCU, v, map.mirrorY), false);
        for (uint32_t c = 0; c < columns; c++)
          orientBlock(in[sourceIndex(c, request->xOffsetIMCU, h, map.mirrorX)], out[c], coefficients);
      }
      continue;
    }
    // Transposed: an output row is a source column. The source's row
    // pointers are taken once (its arrays live wholly in memory), so the
    // output is written row by row.
    std::vector<BlockRow> in(columns);
    for (uint32_t c = 0; c < columns; c++)
      in[c] = blockRow(source, sourceArrays[ci], sourceIndex(c, request->xOffsetIMCU, h, map.mirrorX), false);
    for (uint32_t r = 0; r < rows; r++) {
      BlockRow out = blockRow(source, request->workspaceArrays[ci], r, true);
      uint32_t along = sourceIndex(r, request->yOffsetIMCU, v, map.mirrorY);
      for (uint32_t c = 0; c < columns; c++) orientBlock(in[c][along], out[c], coefficients);
    }
  }
}

} // namespace transform
