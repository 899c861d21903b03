// SPDX-License-Identifier: MIT
// Rectangles as text, and placing a frame's left or top edge on the block grid.
#include "transform/image_geometry.h"

#include <algorithm>

namespace transform {

std::string regionText(const FrameRect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
         std::to_string(r.y);
}

int64_t snapFrameStart(int64_t start, int64_t last, int64_t size, int block, GridSnap snap) {
  const int64_t step = std::max(block, 1);
  const int64_t end = std::clamp<int64_t>(last, 0, std::max<int64_t>(size, 1) - 1); // the frame's last pixel
  const int64_t wanted = std::clamp<int64_t>(start, 0, end);
  const int64_t down = wanted - wanted % step;
  if (snap == GridSnap::Outward || down == wanted) return down;
  const int64_t up = down + step;
  return up <= end ? up : end - end % step;
}

} // namespace transform
