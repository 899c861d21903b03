// SPDX-License-Identifier: MIT
// Turning a frame with its picture.
#include "transform/frame_record.h"

#include <algorithm>
#include <cstdint>

namespace transform {

namespace {

// Places the extent start..start+length of an axis of `size` pixels on the
// shown grid of that axis: the start down to a line (not before the first),
// a bound far end out to a line, inside the image.
void placeOnGrid(int& start, int& length, int size, const GridAxis& grid) {
  const int64_t block = std::max(grid.block, 1);
  const int64_t end = std::min<int64_t>(int64_t{start} + length, size);
  const int64_t wanted = std::max<int64_t>(start, grid.phase);
  const int64_t first = grid.phase + (wanted - grid.phase) / block * block;
  int64_t last = std::max(end, first + 1);
  if (grid.farOnGrid) last = grid.phase + (last - grid.phase + block - 1) / block * block;
  last = std::min<int64_t>(last, size);
  start = static_cast<int>(first);
  length = static_cast<int>(std::max<int64_t>(last - first, 0));
}

} // namespace

FrameRecord FrameRecord::turned(Orientation step) const {
  FrameRecord result = *this;
  result.orientation = composeOrientation(orientation, step);
  const OrientedImage shown = result.image();
  result.region = shown.shownRect(image().storedRect(region));
  placeOnGrid(result.region.x, result.region.width, shown.shownWidth(), result.gridAcross());
  placeOnGrid(result.region.y, result.region.height, shown.shownHeight(), result.gridDown());
  return result;
}

} // namespace transform
