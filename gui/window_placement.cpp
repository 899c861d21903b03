// SPDX-License-Identifier: MIT
// Sizing and cascading new child windows.
#include "gui/window_placement.h"

#include <algorithm>

namespace gui {

namespace {

constexpr int kRestartDivisor = 4; // cascade again from the corner when less than a quarter of the area is left

} // namespace

WindowPlacement placeWindow(const PlacementRequest& r) {
  WindowPlacement p;
  if (r.last) {
    p.position = {r.last->x + r.cascadeStep, r.last->y + r.cascadeStep};
    if (r.areaWidth - p.position.x < r.areaWidth / kRestartDivisor ||
        r.areaHeight - p.position.y < r.areaHeight / kRestartDivisor)
      p.position = {};
  }
  const int roomWidth = std::max(1, r.areaWidth - p.position.x);
  const int roomHeight = std::max(1, r.areaHeight - p.position.y);
  const bool across = r.contentWidth + r.frameWidth <= roomWidth;
  const bool down = r.contentHeight + r.frameHeight <= roomHeight;
  int width = std::max(r.contentWidth, r.minContentWidth) + r.frameWidth;
  int height = std::max(r.contentHeight, r.minContentHeight) + r.frameHeight;
  // A direction that does not fit gets a scroll bar, which takes room from the other.
  if (!across) height += r.scrollBarExtent;
  if (!down) width += r.scrollBarExtent;
  p.fits = across && down;
  p.width = std::min(width, roomWidth);
  p.height = std::min(height, roomHeight);
  p.maximized =
      r.onlyWindow && (r.contentWidth + r.frameWidth > r.areaWidth || r.contentHeight + r.frameHeight > r.areaHeight);
  return p;
}

} // namespace gui
