// SPDX-License-Identifier: MIT
// The orientation an image is shown and its frames saved in: one of the
// eight mirror-rotations of the stored image (the kinds TransformNone and
// TransformFlipH..TransformRot270), how they compose, how pixels, rectangles
// and the block grid map between the stored image and the shown one, and
// their short names.
#pragma once

#include <string>

#include "transform/image_geometry.h"
#include "transform/transform_request.h"

namespace transform {

using Orientation = TransformKind; // TransformNone or an orientation kind

// The orientation that first shows `first` and then applies `then` to what is shown.
Orientation composeOrientation(Orientation first, Orientation then);
// The orientation that undoes `o`.
Orientation inverseOrientation(Orientation o);
// The orientation that shows an image with Exif orientation `tag` (TIFF
// 6.0, 0x0112) upright; TransformNone for 1 and for values outside 1..8.
Orientation orientationKind(int tag);
// Whether the shown image's width runs along the stored image's height.
bool swapsAxes(Orientation o);

// The stored image of width x height pixels shown in orientation `o`.
struct OrientedImage {
  Orientation orientation = TransformNone; // how it is shown
  int width = 0;                           // stored width, pixels
  int height = 0;                          // stored height, pixels

  int shownWidth() const;
  int shownHeight() const;
  // The shown pixel of stored pixel p, and the stored pixel of shown pixel p.
  ImagePoint shownPixel(ImagePoint p) const;
  ImagePoint storedPixel(ImagePoint p) const;
  // The shown rectangle covering a stored one, and back.
  FrameRect shownRect(const FrameRect& r) const;
  FrameRect storedRect(const FrameRect& r) const;
  // The block grid of a stored grid of blockWidth x blockHeight, as shown:
  // a mirrored axis has its lines counted from the shown far edge, its
  // partial block first (hatched, never in a frame), and both frame edges on
  // lines, since its far edge is the region's stored left or top edge.
  GridAxis gridAcross(int blockWidth, int blockHeight) const;
  GridAxis gridDown(int blockWidth, int blockHeight) const;
};

// "0°", "90°", "180°", "270°", "flipped", "flipped 90°", "flipped 180°",
// "flipped 270°": the mirror across the vertical axis first, then the
// clockwise turn, as the status bar and the frame list show it. Kinds that
// are no orientation read "0°".
std::string orientationText(Orientation o);

} // namespace transform
