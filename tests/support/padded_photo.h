// SPDX-License-Identifier: MIT
// A photo-like picture framed by a uniform border, made by ffmpeg (its
// mandelbrot source or a real photo cut from a fixture, its pad filter, its
// noise filter, its JPEG encoder): the fixture of the border trimming
// tests, built at run time.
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

} // namespace testsupport
