// SPDX-License-Identifier: MIT
// A JPEG file decoded by ffmpeg (the outside judge) into its own planes,
// and checks of regions of them: equal to another image's, or uniform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_files.h"
#include "transform/image_geometry.h"

namespace testsupport {

struct Plane {
  int width = 0;                // samples across
  int height = 0;               // samples down
  std::vector<uint8_t> samples; // rows of `width` samples
  uint8_t at(int x, int y) const { return samples[static_cast<size_t>(y) * width + x]; }
};

// The planes of a file in its own sampling (Y, or Y Cb Cr with chroma at
// its subsampled size); `shiftX`/`shiftY` = log2 of the chroma subsampling.
struct ImagePlanes {
  int width = 0; // image size in pixels
  int height = 0;
  int shiftX = 0; // chroma subsampling across, as a shift
  int shiftY = 0; // chroma subsampling down, as a shift
  std::vector<Plane> planes;
};

// Decodes `path` with ffmpeg; fails the test (empty planes) when it cannot.
ImagePlanes judgePlanes(const std::string& path);

// The w x h region (luma pixels) at (ax, ay) of `a` equals the one at
// (bx, by) of `b`, in every plane. Chroma is compared over the samples
// that the region covers; offsets must lie on the chroma grid.
::testing::AssertionResult sameRegion(const ImagePlanes& a, int ax, int ay, const ImagePlanes& b, int bx, int by, int w,
                                      int h);

// Every sample of the region, in every plane, is `level`.
::testing::AssertionResult uniformRegion(const ImagePlanes& a, int x, int y, int w, int h, int level);

// A region in luma pixels as it lies in plane `p` (chroma subsampled by
// the shifts), the chroma samples it touches included.
transform::FrameRect planeRegion(const ImagePlanes& planes, size_t p, const transform::FrameRect& r);

// Every sample outside the regions (luma pixels) equals the one of `src`
// at the same place, in every plane.
::testing::AssertionResult sameOutside(const ImagePlanes& out, const ImagePlanes& src,
                                       const std::vector<transform::FrameRect>& regions);

// How an image was turned or mirrored: the output's x axis runs along the
// source's y axis when `transposed`; a mirrored axis runs backwards.
struct Turn {
  bool transposed = false; // output x from source y and output y from source x
  bool mirrorX = false;    // the output's x axis runs backwards
  bool mirrorY = false;    // the output's y axis runs backwards
};

// The largest difference between a sample of `out` and the sample of `src`
// that `turn` puts there, over every plane; -1 when they do not fit.
// `keptWidth` x `keptHeight` is the part of the source kept (less its
// trimmed partial blocks), whose far edges a mirrored axis starts from.
int largestTurnedDifference(const ImagePlanes& out, const ImagePlanes& src, Turn turn, int keptWidth, int keptHeight);

} // namespace testsupport
