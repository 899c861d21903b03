// SPDX-License-Identifier: MIT
// Encoding pixels as JPEG: the one place the program does so. A pasted
// image has no JPEG file to cut frames from losslessly, so its frame is
// written from the bitmap's pixels through the codec's pixel encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "transform/image_geometry.h"

namespace pixels {

constexpr int kDefaultPasteQuality = 90; // quality of frames of pasted images, unless the preferences say otherwise
constexpr int kMinQuality = 1;           // the quality scale of the quantization tables
constexpr int kMaxQuality = 100;

// What an encoding gave.
struct PixelEncoding {
  std::vector<uint8_t> jpeg; // a baseline JPEG file with a JFIF segment; empty on failure
  std::string failure;       // why it failed (the codec's message); empty on success
};

// Encodes `region` of a packed bitmap (8-bit grey, 24- or 32-bit colour, as
// bitmapPixelRows reads them) at `quality` (kMinQuality..kMaxQuality):
// grey as one component, colour as YCbCr without subsampling (8x8 blocks
// for every component: sharp colour edges, as screenshots have them). The
// region is cut to the bitmap; an empty one, or a bitmap of another form,
// fails.
PixelEncoding encodeBitmapRegion(const uint8_t* packed, const transform::FrameRect& region, int quality);

} // namespace pixels
