// SPDX-License-Identifier: MIT
// Placing a frame's left or top edge on the block grid: rounded down to the
// grid line at or before the wanted position (outward: everything from that
// position on is kept) or up to the one at or after it (inward: a partial
// block before it is dropped).
#pragma once

#include <cstdint>

namespace transform {

// Which way a frame's left and top edges go to the block grid.
enum class GridSnap {
  Outward, // down, to the grid line at or before the position
  Inward,  // up, to the grid line at or after the position
};

// The start of a frame along one axis of `size` pixels (at least 1) with
// grid step `block` (at least 1), wanted at `start` while its last pixel is
// `last`: on the grid, inside 0..size-1 and not past `last`, so the frame
// keeps at least one pixel. An inward line past `last` (or past the image)
// falls back to the grid line at or before it.
int64_t snapFrameStart(int64_t start, int64_t last, int64_t size, int block, GridSnap snap);

} // namespace transform
