// SPDX-License-Identifier: MIT
// Where a new child window of the multiple-document area goes and how large
// it is: as large as the image it shows, within the free part of the area,
// cascaded from the window before it.
#pragma once

#include <optional>

namespace gui {

// A position in the area, pixels from its top-left corner.
struct AreaPoint {
  int x = 0; // from the left
  int y = 0; // from the top
  bool operator==(const AreaPoint&) const = default;
};

// What a new window needs to be placed.
struct PlacementRequest {
  int contentWidth = 0; // the image at the view's zoom, pixels
  int contentHeight = 0;
  int minContentWidth = 0; // the least a window shows, image or not
  int minContentHeight = 0;
  int frameWidth = 0;      // the window's frame and title bar, and the view's own frame, across
  int frameHeight = 0;     // the same, down
  int scrollBarExtent = 0; // thickness of a scroll bar
  int areaWidth = 0;       // the area's viewport
  int areaHeight = 0;
  std::optional<AreaPoint> last; // top-left of the newest window, if any
  int cascadeStep = 0;           // how far each window sits right and below the one before
  bool onlyWindow = true;        // no other window is open
};

struct WindowPlacement {
  AreaPoint position; // the window's top-left corner
  int width = 0;      // the window's outer size
  int height = 0;
  bool maximized = false; // larger than the whole area and alone: shown maximized
  bool fits = true;       // the content is shown whole (no scroll bars)
};

// A window one cascade step right of and below the last (from the corner
// again when the step would leave less than a quarter of the area), as
// large as its content plus frame up to the free part of the area; a
// scroll bar is added for a direction that does not fit.
WindowPlacement placeWindow(const PlacementRequest& request);

} // namespace gui
