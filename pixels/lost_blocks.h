// SPDX-License-Identifier: MIT
// The part of a damaged JPEG file that is missing: the cells of its block
// grid whose every coefficient, in every component, is zero. The decoder
// leaves exactly those blocks untouched when a file ends early or its data
// cannot be decoded until the next restart marker; shown, they are a flat
// mid grey that a view must not pass off as picture.
#pragma once

#include <vector>

#include "transform/image_geometry.h"

namespace pixels {

// The missing cells of the file's block grid (the grid of its largest
// sampling factors), in stored image pixels, as few rectangles as rows of
// runs give (runs over the same columns in consecutive rows are joined),
// clipped to the image. Empty for an intact file, and for one that cannot
// be read at all.
std::vector<transform::FrameRect> findLostBlocks(const char* path);

} // namespace pixels
