// Loading a JPEG file as a packed device-independent bitmap for display.
#pragma once

#include <cstdint>
#include <string>

#include "platform/global_memory.h"

namespace gui {

// Layout of the packed bitmap.
constexpr int kBitmapHeaderSize = 40;    // bitmap information header
constexpr int kBitmapColorEntrySize = 4; // blue, green, red, 0

// Row stride of a packed bitmap: whole 32-bit words.
constexpr long BitmapStride(long width, int bits) { return (width * bits + 31) / 32 * 4; }

// Allocates a zero-filled packed bitmap of the given size (depth rounded up to
// 1, 4, 8 or 24) with its header written; the handle is unlocked; null on failure.
// Converts one decoded CMYK row (inverted inks, as stored by Adobe files)
// to blue, green, red, as the bitmap holds them.
void cmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, uint32_t width);

platform::GlobalHandle CreateBitmapBlock(long width, long height, int bits);

// Decodes a JPEG file to a packed bitmap (8-bit grey with a grey palette, or
// 24-bit blue-green-red) and reports its block grid step; null on failure.
// With `damage`, the first warning about lost or concealed image data (a
// file cut short, a bad code) is kept there; it stays empty for an intact file.
platform::GlobalHandle LoadJpegBitmap(const char* path, int* blockWidth, int* blockHeight,
                                      std::string* damage = nullptr);

} // namespace gui
