// SPDX-License-Identifier: MIT
// The main window's first geometry; sizing and cascading new photo windows.
#include "gui/window_placement.h"

#include <algorithm>

#include "gui/view_zoom.h"

namespace gui {

namespace {

constexpr int kFirstRunShare = 9;     // a first run's main window takes 9/10 of the available area each way
constexpr int kFirstRunDivisor = 10;  //
constexpr int kLeastShareNumer = 3;   // a cascaded window keeps at least 3/4 of the area each way,
constexpr int kLeastShareDivisor = 4; // or the cascade starts again from the corner

} // namespace

AreaRect firstMainWindowRect(const AreaRect& available) {
  const int width = available.width * kFirstRunShare / kFirstRunDivisor;
  const int height = available.height * kFirstRunShare / kFirstRunDivisor;
  return {available.x + (available.width - width) / 2, available.y + (available.height - height) / 2, width, height};
}

WindowPlacement placeWindow(const PlacementRequest& r) {
  WindowPlacement p;
  p.maximized = r.maximized;
  AreaPoint position;
  if (r.last) {
    position = {r.last->x + r.cascadeStep, r.last->y + r.cascadeStep};
    if ((r.areaWidth - position.x) * kLeastShareDivisor < r.areaWidth * kLeastShareNumer ||
        (r.areaHeight - position.y) * kLeastShareDivisor < r.areaHeight * kLeastShareNumer)
      position = {};
  }
  const int roomWidth = std::max(1, r.areaWidth - position.x);
  const int roomHeight = std::max(1, r.areaHeight - position.y);
  int contentWidth = r.imageWidth, contentHeight = r.imageHeight;
  const bool larger = contentWidth + r.frameWidth > roomWidth || contentHeight + r.frameHeight > roomHeight;
  if (r.fitLarge && larger && contentWidth > 0 && contentHeight > 0) {
    p.scale = std::min(1.0, fitZoom(contentWidth, contentHeight, std::max(1, roomWidth - r.frameWidth),
                                    std::max(1, roomHeight - r.frameHeight)));
    const ViewTransform fitted{p.scale, 0, 0};
    contentWidth = fitted.screenLength(r.imageWidth);
    contentHeight = fitted.screenLength(r.imageHeight);
  }
  const bool across = contentWidth + r.frameWidth <= roomWidth;
  const bool down = contentHeight + r.frameHeight <= roomHeight;
  int width = std::max(contentWidth, r.minContentWidth) + r.frameWidth;
  int height = std::max(contentHeight, r.minContentHeight) + r.frameHeight;
  // A direction that does not fit gets a scroll bar, which takes room from the other.
  if (!across) height += r.scrollBarExtent;
  if (!down) width += r.scrollBarExtent;
  p.fits = across && down;
  p.normal = {position.x, position.y, std::min(width, roomWidth), std::min(height, roomHeight)};
  return p;
}

} // namespace gui
