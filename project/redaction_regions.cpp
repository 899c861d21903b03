// SPDX-License-Identifier: MIT
// Where a picture's redactions land.
#include "project/redaction_regions.h"

#include <algorithm>

#include "transform/redaction.h"

namespace project {

namespace {

// Whether two rectangles share a pixel.
bool overlaps(const transform::FrameRect& a, const transform::FrameRect& b) {
  // Edges are half-open, so touching rectangles do not overlap: a at x 0 width 16 and b at x 16
  // give 16 < 0 + 16 false; a rectangle with no width or height overlaps nothing.
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width && b.x < a.x + a.width &&
         a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

transform::FrameRect storedFrameRegion(const transform::FrameRecord& frame) {
  // The record's image maps the frame's region, which is in its shown orientation, back to stored
  // pixels.
  return frame.image().storedRect(frame.region);
}

transform::FrameRect alignedRedaction(const transform::FrameRect& region, const transform::FrameRecord& frame) {
  if (frame.imageWidth <= 0 || frame.imageHeight <= 0) return region;
  // Block sizes below 1 count as 1, so a record without a block grid aligns to single pixels.
  return transform::alignRedactRegion(region, std::max(frame.blockWidth, 1), std::max(frame.blockHeight, 1),
                                      frame.imageWidth, frame.imageHeight);
}

std::vector<transform::FrameRect> redactionsInFrame(const std::vector<transform::FrameRect>& regions,
                                                    const transform::FrameRecord& frame) {
  std::vector<transform::FrameRect> inside;
  const transform::FrameRect cut = storedFrameRegion(frame);
  // Without an image size nothing can be aligned or clipped, so every region is kept.
  const bool sizeKnown = frame.imageWidth > 0 && frame.imageHeight > 0;
  for (const transform::FrameRect& region : regions)
    if (!sizeKnown || overlaps(alignedRedaction(region, frame), cut)) inside.push_back(region);
  return inside;
}

std::vector<transform::FrameRect> shownRedactions(const std::vector<transform::FrameRect>& regions,
                                                  const transform::FrameRecord& frame) {
  std::vector<transform::FrameRect> shown;
  for (const transform::FrameRect& region : regions) {
    const transform::FrameRect placed = alignedRedaction(region, frame);
    // Redactions that align to nothing, lying wholly outside the stored image, are dropped before
    // they are mapped to the shown orientation.
    if (placed.width > 0 && placed.height > 0) shown.push_back(frame.image().shownRect(placed));
  }
  return shown;
}

} // namespace project
