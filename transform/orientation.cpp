// SPDX-License-Identifier: MIT
// The eight orientations as axis mappings (which stored axis each shown axis
// runs along, and whether it runs backwards); composition is worked out on
// the mappings themselves.
#include "transform/orientation.h"

#include <algorithm>
#include <iterator>

namespace transform {

namespace {

constexpr Orientation kAll[] = {TransformNone,       TransformFlipH, TransformFlipV,  TransformTranspose,
                                TransformTransverse, TransformRot90, TransformRot180, TransformRot270};

// Short names by kind: none, flip H, flip V, transpose, transverse, 90, 180, 270.
const char* const kTexts[] = {"0°", "flipped", "flipped 180°", "flipped 270°", "flipped 90°", "90°", "180°", "270°"};

// The orientation with the given mapping.
Orientation withMapping(AxisMapping m) {
  for (Orientation o : kAll) {
    const AxisMapping a = axisMapping(o);
    if (a.transposed == m.transposed && a.mirrorX == m.mirrorX && a.mirrorY == m.mirrorY) return o;
  }
  return TransformNone;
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
    if (composeOrientation(o, candidate) == TransformNone) return candidate;
  return TransformNone;
}

Orientation orientationKind(int tag) {
  static constexpr Orientation kKinds[] = {TransformNone,      TransformFlipH, TransformRot180,     TransformFlipV,
                                           TransformTranspose, TransformRot90, TransformTransverse, TransformRot270};
  return tag >= 1 && tag <= 8 ? kKinds[tag - 1] : TransformNone;
}

std::string orientationText(Orientation o) {
  const int i = static_cast<int>(o);
  return i >= 0 && i < static_cast<int>(std::size(kTexts)) ? kTexts[i] : kTexts[0];
}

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

} // namespace transform
