// SPDX-License-Identifier: MIT
// The sample range-limit table.
#include "codec/pixels/range_limit.h"

#include <cstring>

namespace codec {

Sample* fillRangeLimitTable(Sample* storage) {
  // Index 0 lies kRangeLimitBelow bytes into storage, so negative indexes down to -512 stay inside
  // the buffer.
  Sample* table = storage + kRangeLimitBelow;
  std::memset(storage, 0, kRangeLimitBelow);
  for (int i = 0; i <= kMaxSampleValue; ++i) table[i] = Sample(i);
  // This starts right after index kMaxSampleValue; memset stores that value as one byte in each of
  // the kRangeLimitAbove entries.
  std::memset(table + kMaxSampleValue + 1, kMaxSampleValue, kRangeLimitAbove);
  return table;
}

} // namespace codec
