// SPDX-License-Identifier: MIT
// The zoom of an image view and its one transform between screen pixels
// (the viewport's, scroll included) and image pixels. Everything of the
// frame stays in image pixels; only painting and mouse positions go
// through here.
#pragma once

#include <string>

#include "gui/frame_editor.h"

namespace gui {

constexpr double kMinZoom = 1.0 / 16; // smallest zoom
constexpr double kMaxZoom = 8.0;      // largest zoom
constexpr double kGrabZone = 6;       // logical (device-independent) pixels within which the mouse takes an edge

// The zoom level above / below `zoom` (powers of the square root of two,
// from 1/16 to 8); the end level itself at the ends.
double zoomIn(double zoom);
double zoomOut(double zoom);
// The zoom that shows a whole width x height image in a view of viewWidth x
// viewHeight, within 1/16 .. 8: above 1/16 the image then takes no more than the
// view's pixels (as ViewTransform::screenLength counts them).
double fitZoom(int width, int height, int viewWidth, int viewHeight);
// "25%".
std::string zoomText(double zoom);

struct ViewTransform {
  double zoom = 1.0; // screen pixels per image pixel
  int scrollX = 0;   // content scrolled out of view at the left, screen pixels
  int scrollY = 0;   // content scrolled out of view at the top, screen pixels

  // The image pixel under a viewport position.
  ImagePoint imagePoint(double x, double y) const;
  // The first and last viewport column (row) that show image column (row) c.
  int firstScreenX(int c) const;
  int lastScreenX(int c) const;
  int firstScreenY(int r) const;
  int lastScreenY(int r) const;
  // Screen pixels taken by `length` image pixels.
  int screenLength(int length) const;
  // Image pixels within kGrabZone logical pixels: how far from the frame's
  // edges the mouse takes them, the same on screen at every zoom and scale.
  int grabReach() const;
  // The scroll that puts image position (x, y) (fractional pixels) under
  // viewport position (vx, vy).
  void keepUnder(double x, double y, double vx, double vy);
};

} // namespace gui
