// SPDX-License-Identifier: MIT
// Where windows go and how large they are: the main window on the screen
// (its first run), and each new photo window in the multiple-document area:
// cascaded from the window before it, as large as its photo within its
// share of the area, the photo fitted into that share when it is larger.
#pragma once

#include <optional>

namespace gui {

// A position in the area, pixels from its top-left corner.
struct AreaPoint {
  int x = 0; // from the left
  int y = 0; // from the top
  bool operator==(const AreaPoint&) const = default;
};

// A rectangle on the screen or in the area, pixels.
struct AreaRect {
  int x = 0;      // left edge
  int y = 0;      // top edge
  int width = 0;  // across
  int height = 0; // down
  bool operator==(const AreaRect&) const = default;
};

// The main window's geometry on a first run (nothing kept yet): most of the
// screen's available area, centred in it.
AreaRect firstMainWindowRect(const AreaRect& available);

// What a new window needs to be placed.
struct PlacementRequest {
  int imageWidth = 0; // the photo at 1:1 in the area's pixels (0 without a photo)
  int imageHeight = 0;
  int minContentWidth = 0; // the least a window shows, photo or not
  int minContentHeight = 0;
  int frameWidth = 0;      // the window's frame and title bar, and the view's own frame, across
  int frameHeight = 0;     // the same, down
  int scrollBarExtent = 0; // thickness of a scroll bar
  int areaWidth = 0;       // the area's viewport
  int areaHeight = 0;
  std::optional<AreaPoint> last; // top-left of the newest window in its normal state, if any
  int cascadeStep = 0;           // how far each window sits right and below the one before
  bool fitLarge = false;         // "Fit Large Images": a photo larger than its share is shown fitted into it
  bool maximized = false;        // the active window is maximized (or the area shows tabs): so is the new one
};

struct WindowPlacement {
  AreaRect normal;        // the window's outer geometry in its normal state (also when shown maximized)
  double scale = 1.0;     // the photo's size on screen against 1:1: below 1 when it is fitted
  bool maximized = false; // shown maximized, as the active window is
  bool fits = true;       // the photo is shown whole in the normal geometry (no scroll bars)
};

// One cascade step right of and below the last window's normal position
// (from the corner again when that would leave the window less than three
// quarters of the area either way); as large as the photo plus the frame,
// up to the room from there to the area's far corner. A photo larger than
// that room is fitted into it with fitLarge (the window then hugs the
// fitted photo), otherwise shown at 1:1 with a scroll bar for each
// direction that does not fit.
WindowPlacement placeWindow(const PlacementRequest& request);

} // namespace gui
