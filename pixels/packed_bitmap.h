// SPDX-License-Identifier: MIT
// Reading a locked packed device-independent bitmap: a bitmap information
// header (40 bytes or more, 4-byte colour entries) or a core header (12
// bytes, 3-byte colour entries), the colour table, then the pixel rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/global_memory.h"

namespace pixels {

constexpr uint32_t kBitmapCoreHeaderSize = 12; // core header
constexpr int kBitmapCoreColorEntrySize = 3;   // blue, green, red

// Width and height as the header stores them: the 32-bit fields of the
// information header read unsigned (above 2147483647 when negative), the
// 16-bit fields of the core header.
uint32_t BitmapWidth(const uint8_t* packed);
uint32_t BitmapHeight(const uint8_t* packed);
// Bits per pixel.
int bitmapBitCount(const uint8_t* packed);
// Colour table entries: the information header's colours-used count when
// not 0, else 2, 16 or 256 for 1, 4 or 8 bits per pixel, else 0.
uint32_t BitmapColorCount(const uint8_t* packed);
// Bytes of the colour table.
size_t BitmapPaletteSize(const uint8_t* packed);
// The first pixel row (the bottom one): header + header size + colour table.
const uint8_t* BitmapBits(const uint8_t* packed);
uint8_t* BitmapBits(uint8_t* packed);

// True when a block of `blockSize` bytes holds everything the header claims:
// a known header kind, an uncompressed depth of 1, 4, 8, 16, 24 or 32 bits,
// the colour table and every row. Width and height count by magnitude, so a
// top-down bitmap passes here and is refused by the document as too large.
bool bitmapFits(const uint8_t* packed, size_t blockSize);

// The colour table as 0xFFRRGGBB entries; false (and an empty palette) when
// the bitmap has no colour table.
bool CreateBitmapPalette(const uint8_t* packed, std::vector<uint32_t>& palette);
// True for the 256-entry grey ramp (entry i is i, i, i) of grey bitmaps.
bool bitmapIsGreyRamp(const std::vector<uint32_t>& palette);

// A byte copy of the block in a new one of the same size; null for a null
// handle or when memory is short.
platform::GlobalHandle CopyBitmapHandle(platform::GlobalHandle handle);

} // namespace pixels
