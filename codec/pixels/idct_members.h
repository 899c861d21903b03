// Access to the inverse-DCT members without a session, for measurements.
#pragma once

#include <cstdint>

#include "codec/common/types.h"

namespace codec {

// Writes width x height values round(g / 8) (row-major, not level-shifted, not clamped)
// for a block and its 64 multipliers.
using UnclampedTransform = void (*)(const Coef* block, const int32_t* multipliers, int32_t* output);

// The unclamped form of the member of an output size; null when the family has none.
UnclampedTransform findUnclampedTransform(int width, int height);

} // namespace codec
