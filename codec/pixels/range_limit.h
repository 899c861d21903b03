// SPDX-License-Identifier: MIT
// The sample range-limit table shared by the inverse DCT and colour conversion.
#pragma once

#include "codec/common/types.h"

namespace codec {

constexpr int kRangeLimitBelow = 512; // entries before index 0 (all 0)
constexpr int kRangeLimitAbove = 512; // entries after index 255 (all 255)
constexpr int kRangeLimitSize = kRangeLimitBelow + kMaxSampleValue + 1 + kRangeLimitAbove; // 1280

// Fills kRangeLimitSize bytes at storage and returns the pointer to index 0:
// indexes -512..-1 give 0, 0..255 the index, 256..767 give 255.
Sample* fillRangeLimitTable(Sample* storage);

} // namespace codec
