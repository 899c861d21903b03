// SPDX-License-Identifier: MIT
// The grid arithmetic the frame editor's files share: snapping to block
// starts and ends, and fitting a length onto an axis. Internal to the editor.
#pragma once

#include <algorithm>
#include <cstdint>

namespace gui::frame_grid {

using Wide = int64_t; // holds any sum or difference of two ints

// A block's first pixel (truncating division: -5 snaps to 0, -20 to -16 for b = 16).
inline Wide snapDown(Wide v, int b) { return v - v % b; }
// The last pixel of the block that holds v.
inline Wide snapToBlockEnd(Wide v, int b) { return v + b - v % b - 1; }

// A frame size asked for, kept within 1..size; whole blocks (rounded up)
// where the far edge must end on the grid (size is then a whole number of blocks).
inline int sizeOnAxis(int asked, int size, int block, bool farOnGrid) {
  const Wide length = std::clamp(asked, 1, size);
  return static_cast<int>(farOnGrid ? std::min<Wide>(snapDown(length + block - 1, block), size) : length);
}

// Places an extent of `length` (1..size) starting at `start`; when it would
// leave the image it is pushed back to the last block-aligned start that fits.
// Returns the far margin and updates start.
inline int placeExtent(int& start, int length, int size, int block) {
  Wide farMargin = Wide{size} - length - start;
  if (farMargin < 0) {
    farMargin = (size - length) % block;
    start = static_cast<int>(size - length - farMargin);
  }
  return static_cast<int>(farMargin);
}

} // namespace gui::frame_grid
