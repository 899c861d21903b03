// SPDX-License-Identifier: MIT
// The geometry of a picture in image pixels: a point, a rectangle, the block
// grid along one axis, and placing a frame's left or top edge on that grid.
//
// Snapping: the edge is rounded down to the grid line at or before the
// wanted position (outward: everything from that position on is kept) or up
// to the one at or after it (inward: a partial block before it is dropped).
#pragma once

#include <cstdint>
#include <string>

namespace transform {

// A pixel position: column and row from the top-left corner.
struct ImagePoint {
  int x = 0; // column
  int y = 0; // row
  bool operator==(const ImagePoint&) const = default;
};

// A rectangle in image pixels.
struct FrameRect {
  int x = 0;      // left column
  int y = 0;      // top row
  int width = 0;  // columns
  int height = 0; // rows
  bool operator==(const FrameRect&) const = default;
};

// "WxH+X+Y".
std::string regionText(const FrameRect& region);

// The block grid along one axis of the shown image. Lines lie at phase,
// phase + block, ...; the pixels before the first line (a partial block of
// the stored image, moved there by a mirror) are never in a frame.
struct GridAxis {
  int block = 1;          // grid step, pixels (at least 1)
  int phase = 0;          // first grid line, pixels (0 <= phase < block)
  bool farOnGrid = false; // the frame's far edge (right or bottom) also ends on a grid line
  bool operator==(const GridAxis&) const = default;
};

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
