// SPDX-License-Identifier: MIT
// Photo-like pictures made by ffmpeg at run time (its sources and filters,
// a real photo cut from a fixture, its JPEG encoder): one framed by a uniform
// border, the fixture of the border trimming tests, and a large grainy one.
#pragma once

#include <string>

namespace testsupport {

struct PaddedPhoto {
  int width = 320; // the picture, pixels
  int height = 200;
  int x = 38; // where the pad filter puts it (even, for 4:2:0)
  int y = 22;
  int paddedWidth = 400; // the whole image
  int paddedHeight = 260;
  std::string colour = "white";    // the border, as ffmpeg names colours
  std::string pixFmt = "yuvj420p"; // sampling of the JPEG file
  std::string photo = "";          // a fixture of tests/data to cut the picture from (its top-left); "": mandelbrot
  int noise = 0;                   // strength of ffmpeg's noise over the whole image (border included); 0: none
};

// Writes the padded picture to `path` as a JPEG file; false when ffmpeg fails.
bool makePaddedPhoto(const std::string& path, const PaddedPhoto& photo = {});

// Writes a width x height 4:2:0 photo to `path`: ffmpeg's test pattern with
// grain; false when ffmpeg fails.
bool makeGrainyPhoto(const std::string& path, int width, int height);

} // namespace testsupport
