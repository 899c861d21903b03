// SPDX-License-Identifier: MIT
// The frame crop --trim-borders cuts.
#include "cli/trim_borders.h"

#include "cli/decoded_image.h"
#include "pixels/bitmap_borders.h"
#include "transform/image_header.h"

namespace cli {

bool findBorderFrame(const char* command, const char* in, const char* out, int tolerance, bool acceptDamaged,
                     transform::FrameRect* frame, transform::BorderOutcome* outcome) {
  transform::ImageHeader header{};
  if (transform::readImageHeader(in, &header) == 0) return false;
  Image image;
  bool damaged = false;
  if (!decodeImage(command, in, out, 0, 0, acceptDamaged, &image, &damaged)) return false;
  // Colour bleeds as far as the file's largest chroma block: its MCU.
  const transform::BorderReach reach{int(header.iMCUWidth), int(header.iMCUHeight)};
  const transform::BorderResult found = pixels::detectBitmapBorders(image.base, tolerance, reach);
  *frame = transform::borderFrame(found, int(header.iMCUWidth), int(header.iMCUHeight), transform::GridSnap::Outward);
  *outcome = found.outcome;
  return true;
}

} // namespace cli
