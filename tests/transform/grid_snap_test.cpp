// SPDX-License-Identifier: MIT
// The left and top edges of a frame on the block grid, rounded outward or inward.
#include <gtest/gtest.h>

#include "transform/image_geometry.h"

namespace {

using transform::GridSnap;
using transform::snapFrameStart;

// Checks snapFrameStart in both GridSnap modes against a table of cases. Outward rounds the start
// down to a grid line. Inward rounds it up, but falls back to the outward line when that would
// pass the frame's last pixel. The start is first held between 0 and the last pixel, and the last
// pixel is held inside the image.
TEST(GridSnap, OutwardAndInwardWithTheirClamps) {
  struct Case {
    const char* name;
    int64_t start, last, size;
    int block;
    int64_t outward, inward;
  };
  const Case cases[] = {
      {"on a grid line both ways stay", 32, 99, 100, 16, 32, 32},
      {"between lines: down or up", 37, 99, 100, 16, 32, 48},
      {"grid of 8", 37, 99, 100, 8, 32, 40},
      {"the first pixel", 0, 99, 100, 16, 0, 0},
      {"left of the image", -20, 99, 100, 16, 0, 0},
      {"inward past the frame's last pixel falls back", 37, 45, 100, 16, 32, 32},
      {"inward onto the frame's last pixel is kept", 37, 48, 100, 16, 32, 48},
      {"inward past the image's last block falls back", 97, 99, 100, 16, 96, 96},
      {"inward to a line beyond the partial last block", 90, 99, 100, 16, 80, 96},
      {"a start past the frame's end comes back to it", 70, 50, 100, 16, 48, 48},
      {"a last pixel outside the image counts as the image's", 150, 500, 100, 16, 96, 96},
      {"grid step 1", 37, 99, 100, 1, 37, 37},
      {"grid step 0 counts as 1", 37, 99, 100, 0, 37, 37},
      {"one-pixel image", 5, 0, 1, 16, 0, 0},
      {"huge values", int64_t{1} << 40, int64_t{1} << 41, int64_t{1} << 42, 16, int64_t{1} << 40, int64_t{1} << 40},
  };
  // For start 37 and block 16, outward gives 32 and inward gives 48; with last 45, 48 would pass
  // the frame, so inward also returns 32.
  for (const Case& c : cases) {
    // The case name is attached to any failure raised in this iteration.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(snapFrameStart(c.start, c.last, c.size, c.block, GridSnap::Outward), c.outward);
    EXPECT_EQ(snapFrameStart(c.start, c.last, c.size, c.block, GridSnap::Inward), c.inward);
  }
}

} // namespace
