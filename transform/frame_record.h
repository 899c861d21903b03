// SPDX-License-Identifier: MIT
// A frame of an image: the region cut from it, the orientation the image is
// shown and the frame saved in, and the stored image's size and block grid,
// from which the grid as shown follows. The document, the frame list, the
// join, Save Frame As and the command line all carry this one record.
#pragma once

#include "transform/image_geometry.h"
#include "transform/orientation.h"

namespace transform {

struct FrameRecord {
  FrameRect region{};                      // the frame, pixels of the image as shown (turned to `orientation`)
  Orientation orientation = TransformNone; // how the image is shown: the frame is cut turned so
  int imageWidth = 0;                      // the image as stored in its file, pixels (0: not known)
  int imageHeight = 0;                     // likewise, rows
  int blockWidth = 8;                      // block grid step (iMCU) of the stored image across, pixels
  int blockHeight = 8;                     // likewise, down
  bool operator==(const FrameRecord&) const = default;

  // The stored image in the orientation it is shown in.
  OrientedImage image() const { return {orientation, imageWidth, imageHeight}; }
  // The block grid as shown, which the cut frame has too.
  GridAxis gridAcross() const { return image().gridAcross(blockWidth, blockHeight); }
  GridAxis gridDown() const { return image().gridDown(blockWidth, blockHeight); }
  // The frame with the picture turned further by `step` (a turn or a
  // flip), the image size known: the same part of the picture, placed on
  // the grid the new orientation shows. Its left and top edges go to the
  // grid line at or before them (never into the partial blocks a mirror
  // brings first), an edge the grid binds out to the next line, all within
  // the image, so nothing of the frame is lost.
  FrameRecord turned(Orientation step) const;
};

} // namespace transform
