// SPDX-License-Identifier: MIT
// Reading just the header of a JPEG file: its size and iMCU grid.
#pragma once

#include <cstdint>

namespace transform {

struct ImageHeader {
  uint32_t width;      // image width in pixels
  uint32_t height;     // image height in pixels
  uint32_t iMCUWidth;  // block grid step across, pixels
  uint32_t iMCUHeight; // block grid step down, pixels
  int componentCount;  // components in the frame
};

// Reads the header of `path` into `header`; 1 on success, 0 on failure
// (the message, naming the file, is on the standard error stream).
int readImageHeader(const char* path, ImageHeader* header);

} // namespace transform
