// SPDX-License-Identifier: MIT
// Uniform borders of the document's packed bitmap: its rows handed to the
// engine's border search.
#pragma once

#include <cstdint>

#include "transform/border_detect.h"

namespace pixels {

// The rows of a packed bitmap of 8-bit grey (a grey ramp palette), 24-bit
// blue-green-red or 32-bit blue-green-red-reserved pixels, stored bottom row
// first, seen top row first. False for other forms.
bool bitmapPixelRows(const uint8_t* packed, transform::PixelRows* rows);

// The border search on a packed bitmap, colour bleeding up to `reach` (the
// file's MCU as shown); a form bitmapPixelRows cannot read finds no border.
transform::BorderResult detectBitmapBorders(const uint8_t* packed, int tolerance = transform::kBorderTolerance,
                                            transform::BorderReach reach = {});

} // namespace pixels
