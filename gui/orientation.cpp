// SPDX-License-Identifier: MIT
// The eight orientations as axis mappings (which stored axis each shown axis
// runs along, and whether it runs backwards); composition is worked out on
// the mappings themselves.
#include "gui/orientation.h"

#include <algorithm>

#include "transform/drivers.h"

namespace gui {

namespace {

using transform::AxisMapping;
using transform::axisMapping;

constexpr Orientation kAll[] = {transform::TransformNone,       transform::TransformFlipH,
                                transform::TransformFlipV,      transform::TransformTranspose,
                                transform::TransformTransverse, transform::TransformRot90,
                                transform::TransformRot180,     transform::TransformRot270};

// The orientation with the given mapping.
Orientation withMapping(AxisMapping m) {
  for (Orientation o : kAll) {
    const AxisMapping a = axisMapping(o);
    if (a.transposed == m.transposed && a.mirrorX == m.mirrorX && a.mirrorY == m.mirrorY) return o;
  }
  return transform::TransformNone;
}

} // namespace

bool swapsAxes(Orientation o) { return axisMapping(o).transposed; }

Orientation composeOrientation(Orientation first, Orientation then) {
  const AxisMapping a = axisMapping(first), b = axisMapping(then);
  // The final x axis runs along the intermediate x (or y) axis of `first`,
  // which itself runs along a stored axis, backwards when either mirror says so.
  AxisMapping m;
  m.transposed = a.transposed != b.transposed;
  m.mirrorX = b.mirrorX != (b.transposed ? a.mirrorY : a.mirrorX);
  m.mirrorY = b.mirrorY != (b.transposed ? a.mirrorX : a.mirrorY);
  return withMapping(m);
}

Orientation inverseOrientation(Orientation o) {
  for (Orientation candidate : kAll)
    if (composeOrientation(o, candidate) == transform::TransformNone) return candidate;
  return transform::TransformNone;
}

Orientation exifOrientation(int tag) { return transform::orientationKind(tag); }

int OrientedImage::shownWidth() const { return swapsAxes(orientation) ? height : width; }
int OrientedImage::shownHeight() const { return swapsAxes(orientation) ? width : height; }

ImagePoint OrientedImage::shownPixel(ImagePoint p) const {
  const AxisMapping m = axisMapping(orientation);
  ImagePoint s = m.transposed ? ImagePoint{p.y, p.x} : p;
  if (m.mirrorX) s.x = shownWidth() - 1 - s.x;
  if (m.mirrorY) s.y = shownHeight() - 1 - s.y;
  return s;
}

ImagePoint OrientedImage::storedPixel(ImagePoint p) const {
  const AxisMapping m = axisMapping(orientation);
  if (m.mirrorX) p.x = shownWidth() - 1 - p.x;
  if (m.mirrorY) p.y = shownHeight() - 1 - p.y;
  return m.transposed ? ImagePoint{p.y, p.x} : p;
}

namespace {

// The rectangle spanned by two corner pixels.
FrameRect spanned(ImagePoint a, ImagePoint b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  return {left, top, std::max(a.x, b.x) - left + 1, std::max(a.y, b.y) - top + 1};
}

} // namespace

FrameRect OrientedImage::shownRect(const FrameRect& r) const {
  if (r.width < 1 || r.height < 1) return {};
  return spanned(shownPixel(ImagePoint{r.x, r.y}), shownPixel(ImagePoint{r.x + r.width - 1, r.y + r.height - 1}));
}

FrameRect OrientedImage::storedRect(const FrameRect& r) const {
  if (r.width < 1 || r.height < 1) return {};
  return spanned(storedPixel(ImagePoint{r.x, r.y}), storedPixel(ImagePoint{r.x + r.width - 1, r.y + r.height - 1}));
}

GridAxis OrientedImage::gridAcross(int blockWidth, int blockHeight) const {
  const AxisMapping m = axisMapping(orientation);
  const int block = std::max(m.transposed ? blockHeight : blockWidth, 1);
  return m.mirrorX ? GridAxis{block, shownWidth() % block, true} : GridAxis{block, 0, false};
}

GridAxis OrientedImage::gridDown(int blockWidth, int blockHeight) const {
  const AxisMapping m = axisMapping(orientation);
  const int block = std::max(m.transposed ? blockWidth : blockHeight, 1);
  return m.mirrorY ? GridAxis{block, shownHeight() % block, true} : GridAxis{block, 0, false};
}

} // namespace gui
