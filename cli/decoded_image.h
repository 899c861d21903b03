// SPDX-License-Identifier: MIT
// A JPEG file decoded into a packed bitmap (bottom-up rows, 8-bit grey or
// 24-bit blue-green-red), as the bitmap loader lays it out: what decode
// writes and what crop --trim-borders searches.
#pragma once

#include <cstdint>

#include "platform/global_memory.h"

namespace cli {

// A decoded image held as a packed bitmap: the only whole-image buffer of a command.
struct Image {
  platform::GlobalHandle bitmap = nullptr; // owned; freed by the destructor
  uint8_t* base = nullptr;                 // the locked block
  uint32_t width = 0;                      // pixels per row
  uint32_t height = 0;                     // rows
  int channels = 0;                        // 1 (grey) or 3 (blue, green, red)
  long stride = 0;                         // bytes per bitmap row
  uint8_t* pixels = nullptr;               // first byte of the bottom row

  Image() = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image();

  // Takes over a bitmap made by the loader or by pixels::createBitmapBlock; false if it cannot be locked.
  bool adopt(platform::GlobalHandle block);
  // Image row y counted from the top.
  uint8_t* row(uint32_t y) const { return pixels + stride * long(height - 1 - y); }
};

// Swaps the first and third samples of each 3-sample pixel of a row.
void swapRedBlue(uint8_t* row, uint32_t width);

// Decodes `path` at scale num/denom (0/0: full size) with the default output
// colour space into `image`, the messages under `command`'s name. False
// (the reason written) when it fails or, unless `acceptDamaged`, when data
// of the input was lost (*damaged tells; `outPath` is named as not written).
bool decodeImage(const char* command, const char* path, const char* outPath, unsigned num, unsigned denom,
                 bool acceptDamaged, Image* image, bool* damaged);

} // namespace cli
