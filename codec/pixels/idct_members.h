// SPDX-License-Identifier: MIT
// Access to the inverse-DCT members without a session, for measurements.
#pragma once

#include <cstdint>

#include "codec/common/types.h"
#include "codec/pixels/idct_kernels.h"
#include "codec/pixels/pixel_pipeline.h"

namespace codec {

// A component's multiplier table (its dctTable): the quantization steps as the
// members use them, and a 16-bit copy for the vector builds.
struct DctMultipliers {
  int32_t wide[kDctSize2];   // multiplier per coefficient, natural order
  int16_t narrow[kDctSize2]; // the same where narrowExact, for 16-bit lanes
  bool narrowExact;          // every multiplier fits a signed 16-bit lane
};

// The member of output size W x H as the coefficient controller calls it:
// samples through the range-limit table.
template <int W, int H>
void accurateMember(DecompressSession* session, ComponentInfo* component, const Coef* block, SampleRows outputRows,
                    uint32_t outputColumn) {
  const Sample* base = session->sampleRangeLimit - idct::kRangeBaseOffset;
  const auto* mult = static_cast<const int32_t*>(component->dctTable);
  idct::transformBlock<W, H>(block, mult, [base, outputRows, outputColumn](int y, const idct::Acc* values) {
    const Sample* limit = base; // locals: the byte stores below may alias anything in memory
    Sample* out = outputRows[y] + outputColumn;
    for (int x = 0; x < W; ++x) out[x] = limit[values[x] & idct::kRangeMask];
  });
}

// The vector build of the member of an output size for this processor's
// vector build (vectorBuild()); null where there is none. Its samples equal
// the accurate member's for every block.
InverseTransform findVectorInverseTransform(int width, int height);

// Writes width x height values round(g / 8) (row-major, not level-shifted, not clamped)
// for a block and its 64 multipliers.
using UnclampedTransform = void (*)(const Coef* block, const int32_t* multipliers, int32_t* output);

// The unclamped form of the member of an output size; null when the family has none.
UnclampedTransform findUnclampedTransform(int width, int height);

} // namespace codec
