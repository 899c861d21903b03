// SPDX-License-Identifier: MIT
// Zoom levels and the view transform.
#include "gui/view_zoom.h"

#include <algorithm>
#include <cmath>

namespace gui {

namespace {

constexpr int kFirstLevel = -8;          // 2^(-8/2) = 1/16
constexpr int kLastLevel = 6;            // 2^(6/2) = 8
constexpr double kLevelTolerance = 1e-6; // zooms this close to a level count as it
constexpr int kPercent = 100;

double level(int k) { return std::pow(2.0, k / 2.0); }

int floorToInt(double v) { return int(std::floor(v)); }

} // namespace

double zoomIn(double zoom) {
  for (int k = kFirstLevel; k <= kLastLevel; ++k)
    if (level(k) > zoom * (1 + kLevelTolerance)) return level(k);
  return kMaxZoom;
}

double zoomOut(double zoom) {
  for (int k = kLastLevel; k >= kFirstLevel; --k)
    if (level(k) < zoom * (1 - kLevelTolerance)) return level(k);
  return kMinZoom;
}

double fitZoom(int width, int height, int viewWidth, int viewHeight) {
  if (width < 1 || height < 1 || viewWidth < 1 || viewHeight < 1) return 1.0;
  ViewTransform fitted{std::clamp(std::min(double(viewWidth) / width, double(viewHeight) / height), kMinZoom, kMaxZoom),
                       0, 0};
  // The quotient may round up in its last bit, and the fitted image must not
  // then take one pixel more than the view (and a scroll bar with it).
  while (fitted.zoom > kMinZoom && (fitted.screenLength(width) > viewWidth || fitted.screenLength(height) > viewHeight))
    fitted.zoom = std::nextafter(fitted.zoom, 0.0);
  return fitted.zoom;
}

std::string zoomText(double zoom) { return std::to_string(int(std::lround(zoom * kPercent))) + "%"; }

ImagePoint ViewTransform::imagePoint(double x, double y) const {
  return {floorToInt((x + scrollX) / zoom), floorToInt((y + scrollY) / zoom)};
}

int ViewTransform::firstScreenX(int c) const { return floorToInt(c * zoom) - scrollX; }
int ViewTransform::firstScreenY(int r) const { return floorToInt(r * zoom) - scrollY; }

int ViewTransform::lastScreenX(int c) const {
  return std::max(floorToInt(c * zoom), int(std::ceil((c + 1) * zoom)) - 1) - scrollX;
}

int ViewTransform::lastScreenY(int r) const {
  return std::max(floorToInt(r * zoom), int(std::ceil((r + 1) * zoom)) - 1) - scrollY;
}

int ViewTransform::screenLength(int length) const { return int(std::ceil(length * zoom)); }

int ViewTransform::grabReach() const { return std::max(1, int(std::ceil(kGrabZone / zoom - kLevelTolerance))); }

void ViewTransform::keepUnder(double x, double y, double vx, double vy) {
  scrollX = int(std::lround(x * zoom - vx));
  scrollY = int(std::lround(y * zoom - vy));
}

} // namespace gui
