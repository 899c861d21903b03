// SPDX-License-Identifier: MIT
// Moving coefficient blocks for an orientation transform. Mirroring an
// N-point DCT (T.81 A.3.3) along an axis negates the coefficients of odd
// frequency along it; transposing the samples transposes the coefficients.
// Both are exact, so no coefficient value is rounded.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "codec/common/memory_manager.h"
#include "codec/common/row_ring.h"
#include "codec/encoder/compress_session.h"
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

// Block rows of an output component that the encoder reads: whole iMCU rows.
uint32_t codedRows(const codec::ComponentInfo& comp) {
  return (comp.heightInBlocks + comp.vSampling - 1) / comp.vSampling * comp.vSampling;
}

// Makes the output's block rows from source block rows: those of the
// source's whole arrays, whose row pointers are taken once (they live wholly
// in memory), so that an output row, a source column when transposed, costs
// no array accesses; or a window of them, decoded again for each output row.
class Orienter {
 public:
  explicit Orienter(const TransformRequest* request)
      : map_(axisMapping(request->kind)), coefficients_(coefficientMap(map_)), request_(request) {}

  Orienter(DecompressSession* source, BlockArray* sourceArrays, const TransformRequest* request) : Orienter(request) {
    for (int ci = 0; ci < request->componentCount; ci++) {
      const codec::ComponentInfo& comp = source->components[ci];
      const uint32_t rows = (comp.heightInBlocks + comp.vSampling - 1) / comp.vSampling * comp.vSampling;
      for (uint32_t r = 0; r < rows; r++) sourceRows_[ci].push_back(blockRow(source, sourceArrays[ci], r, false));
    }
  }

  const AxisMapping& mapping() const { return map_; }

  // The source block rows of component ci: `rows`, which stay where they are.
  void setWindow(int ci, std::vector<BlockRow> rows) { sourceRows_[ci] = std::move(rows); }

  // Where the window of component ci lies now: its first row is source block
  // row `firstRow`, each from source block column `firstColumn` on.
  void moveWindow(int ci, uint32_t firstRow, uint32_t firstColumn) {
    firstRow_[ci] = firstRow;
    firstColumn_[ci] = firstColumn;
  }

  // Output block row r of component ci (`comp`: its output geometry), every
  // block of its whole iMCUs across.
  void fill(int ci, const codec::ComponentInfo& comp, uint32_t r, BlockRow out) const {
    const uint32_t h = comp.hSampling, v = comp.vSampling;
    const uint32_t columns = (comp.widthInBlocks + h - 1) / h * h;
    const std::vector<BlockRow>& in = sourceRows_[ci];
    const uint32_t row0 = firstRow_[ci], column0 = firstColumn_[ci];
    const uint32_t along = sourceIndex(r, request_->yOffsetIMCU, v, map_.mirrorY);
    if (!map_.transposed) {
      const BlockRow sourceRow = in[along - row0];
      for (uint32_t c = 0; c < columns; c++)
        orientBlock(sourceRow[sourceIndex(c, request_->xOffsetIMCU, h, map_.mirrorX) - column0], out[c], coefficients_);
      return;
    }
    // Transposed: an output row is a source column.
    for (uint32_t c = 0; c < columns; c++)
      orientBlock(in[sourceIndex(c, request_->xOffsetIMCU, h, map_.mirrorX) - row0][along - column0], out[c],
                  coefficients_);
  }

 private:
  AxisMapping map_;                                         // how the output's axes run on the source's
  CoefficientMap coefficients_;                             // where each output coefficient comes from
  const TransformRequest* request_;                         // offsets of the output in the source
  std::vector<BlockRow> sourceRows_[codec::kMaxComponents]; // block rows of each source component
  uint32_t firstRow_[codec::kMaxComponents] = {};           // source block row of each one's first row
  uint32_t firstColumn_[codec::kMaxComponents] = {};        // source block column of their first block
};

// The source blocks one output iMCU row needs, decoded again from the
// indexed source for each: a source iMCU row, or when transposed a source
// MCU column; only the MCUs inside the output's range are decoded.
class SourceWindow {
 public:
  // Makes the window's block rows and hands them to `orienter`.
  SourceWindow(DecompressSession* indexed, const codec::CompressSession* destination, const TransformRequest* request,
               Orienter& orienter)
      : indexed_(indexed), request_(request), map_(orienter.mapping()) {
    for (int ci = 0; ci < destination->componentCount; ci++) {
      const codec::ComponentInfo& comp = destination->components[ci];
      const uint32_t h = comp.hSampling;
      span_ = std::max(span_, (comp.widthInBlocks + h - 1) / h);
    }
    for (int ci = 0; ci < indexed->componentCount; ci++) {
      const codec::ComponentInfo& comp = indexed->components[ci];
      const auto h = uint32_t(comp.mcuWidth), v = uint32_t(comp.mcuHeight);
      const uint32_t width = map_.transposed ? h : span_ * h, height = map_.transposed ? span_ * v : v;
      codec::BlockRows rows = indexed->memory->allocBlockArray(indexed, codec::kPoolImage, width, height);
      rows_[ci] = rows;
      orienter.setWindow(ci, std::vector<BlockRow>(rows, rows + height));
    }
  }

  // Decodes what output iMCU row `row` needs and points the orienter at it.
  void load(uint32_t row, Orienter& orienter) {
    const uint32_t along = map_.mirrorY ? request_->yOffsetIMCU - 1 - row : request_->yOffsetIMCU + row;
    const uint32_t first = map_.mirrorX ? request_->xOffsetIMCU - span_ : request_->xOffsetIMCU;
    if (!map_.transposed) {
      codec::decodeMcus(indexed_, along, first, span_, rows_);
    } else {
      for (uint32_t i = 0; i < span_; i++) { // one MCU of each source MCU row
        codec::BlockRows rows[codec::kMaxComponents];
        for (int ci = 0; ci < indexed_->componentCount; ci++)
          rows[ci] = rows_[ci] + i * uint32_t(indexed_->components[ci].mcuHeight);
        codec::decodeMcus(indexed_, first + i, along, 1, rows);
      }
    }
    for (int ci = 0; ci < indexed_->componentCount; ci++) {
      const codec::ComponentInfo& comp = indexed_->components[ci];
      const auto h = uint32_t(comp.mcuWidth), v = uint32_t(comp.mcuHeight);
      const uint32_t mcuRow = map_.transposed ? first : along, mcuColumn = map_.transposed ? along : first;
      orienter.moveWindow(ci, mcuRow * v, mcuColumn * h);
    }
  }

 private:
  DecompressSession* indexed_;                        // the source, its MCUs indexed
  const TransformRequest* request_;                   // offsets of the output in the source
  AxisMapping map_;                                   // how the output's axes run on the source's
  uint32_t span_ = 0;                                 // source MCUs across one output iMCU row
  codec::BlockRows rows_[codec::kMaxComponents] = {}; // the window's block rows per component
};

} // namespace

void orientBlocks(DecompressSession* source, codec::CompressSession* destination, BlockArray* sourceArrays,
                  const TransformRequest* request) {
  const Orienter orienter(source, sourceArrays, request);
  for (int ci = 0; ci < destination->componentCount; ci++) {
    const codec::ComponentInfo& comp = destination->components[ci];
    for (uint32_t r = 0; r < codedRows(comp); r++)
      orienter.fill(ci, comp, r, blockRow(source, request->workspaceArrays[ci], r, true));
  }
}

void writeOrientedRows(DecompressSession* source, codec::CompressSession* destination, BlockArray* sourceArrays,
                       const TransformRequest* request, int threads, DecompressSession* indexed) {
  constexpr uint32_t kRowsAhead = 4; // output iMCU rows a second thread makes ahead of the encoder
  Orienter orienter = indexed != nullptr ? Orienter(request) : Orienter(source, sourceArrays, request);
  std::optional<SourceWindow> window;
  if (indexed != nullptr) window.emplace(indexed, destination, request, orienter);
  const uint32_t slots = threads > 1 ? kRowsAhead : 1;
  std::vector<std::array<codec::BlockRows, codec::kMaxComponents>> rows(slots); // output iMCU rows per component
  for (auto& slot : rows) {
    for (int ci = 0; ci < destination->componentCount; ci++) {
      const codec::ComponentInfo& comp = destination->components[ci];
      const uint32_t columns = (comp.widthInBlocks + comp.hSampling - 1) / comp.hSampling * comp.hSampling;
      slot[ci] = source->memory->allocBlockArray(source, codec::kPoolImage, columns, uint32_t(comp.vSampling));
    }
  }
  const auto fillRow = [&](uint32_t row) {
    if (window) window->load(row, orienter);
    for (int ci = 0; ci < destination->componentCount; ci++) {
      const codec::ComponentInfo& comp = destination->components[ci];
      for (int y = 0; y < comp.vSampling; y++)
        orienter.fill(ci, comp, row * comp.vSampling + y, rows[row % slots][ci][y]);
    }
  };
  const uint32_t total = destination->totalIMCURows;
  do {
    if (slots == 1) {
      for (uint32_t row = 0; row < total; row++) {
        if (destination->progress != nullptr) destination->progress->progressMonitor(destination); // may stop the call
        fillRow(row);
        codec::writeCoefficientRow(destination, rows[0].data());
      }
      continue;
    }
    codec::RowRing ring(total, slots, fillRow); // the blocks are moved while the encoder codes the rows before
    for (uint32_t row = 0; row < total; row++) {
      if (destination->progress != nullptr) destination->progress->progressMonitor(destination); // may stop the call
      ring.take(row);
      codec::writeCoefficientRow(destination, rows[row % slots].data());
    }
  } while (!codec::coefficientPassesDone(destination));
}

} // namespace transform
