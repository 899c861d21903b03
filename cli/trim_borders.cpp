// SPDX-License-Identifier: MIT
// The frame crop --trim-borders cuts.
#include "cli/trim_borders.h"

#include "cli/decoded_image.h"
#include "gui/bitmap_borders.h"
#include "transform/image_header.h"

namespace cli {

bool findBorderFrame(const char* command, const char* in, const char* out, int tolerance, bool acceptDamaged,
                     Geometry* frame, transform::BorderOutcome* outcome) {
  transform::ImageHeader header{};
  if (transform::readImageHeader(in, &header) == 0) return false;
  Image image;
  bool damaged = false;
  if (!decodeImage(command, in, out, 0, 0, acceptDamaged, &image, &damaged)) return false;
  const transform::BorderResult found = gui::detectBitmapBorders(image.base, tolerance);
  const transform::DriverRegion region =
      transform::borderFrame(found, int(header.iMCUWidth), int(header.iMCUHeight), transform::GridSnap::Outward);
  *frame = {region.width, region.height, region.x, region.y};
  *outcome = found.outcome;
  return true;
}

} // namespace cli
