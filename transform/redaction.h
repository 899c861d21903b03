// SPDX-License-Identifier: MIT
// Redaction: regions of a picture whose content is replaced, on the block
// grid, by flat colour or by large one-colour cells, while every block
// outside them is kept as it is. What a caller asks for and where it lands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "transform/image_geometry.h"

namespace transform {

// How a redacted region is filled.
enum class RedactStyle {
  Flat,     // one colour over the whole region
  Pixelate, // cells of `cell` pixels, each its own mean colour
};

// The colour of a flat region.
enum class RedactFill {
  Grey,  // the middle level in every component (neutral grey)
  Black, // the lowest luminance (every component in RGB); grey where the colour space has no luminance
  Mean,  // the region's own mean colour
};

// The smallest pixelation cell, pixels: finer cells keep too much of what they hide.
constexpr int kMinRedactCell = 16;

// The regions to redact in one pass and how.
struct Redaction {
  std::vector<FrameRect> regions;        // in pixels of the stored image; may overlap
  RedactStyle style = RedactStyle::Flat; // flat or pixelated
  RedactFill fill = RedactFill::Grey;    // flat: the colour
  int cell = kMinRedactCell;             // pixelate: cell side, pixels (at least kMinRedactCell)
};

// A region extended outward to a block grid of `unitX` x `unitY` pixels and
// clipped to a `width` x `height` image, its partial last blocks included
// whole; empty (width 0) when it holds no pixel of the image.
FrameRect alignRedactRegion(const FrameRect& region, int unitX, int unitY, int width, int height);

// "WxH+X+Y, WxH+X+Y" of the regions.
std::string regionListText(const std::vector<FrameRect>& regions);

} // namespace transform
