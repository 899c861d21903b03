// SPDX-License-Identifier: MIT
// Packed device-independent bitmaps and Qt images: the display, clipboard
// and printing see a packed bitmap through these.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <cstdint>

#include "platform/global_memory.h"

namespace gui {

// The pixel rows of a locked packed bitmap (8-bit grey or palette, or
// 24-bit blue-green-red) as an image over the same memory, bottom row first
// as stored; a null image for other depths. Valid while the bitmap is.
QImage storedRows(const uint8_t* packed);

// A top-down copy of `region` (image pixels, inside the image) of stored rows.
QImage topDownRegion(const QImage& storedRows, const QRect& region);

// The stored rows scaled down to `size` (smaller than the image) with
// smooth filtering, top-down: first averaged over whole blocks of pixels in
// one pass over the rows, then scaled smoothly to the exact size.
QImage scaledDown(const QImage& storedRows, QSize size);

// A new packed bitmap holding the image: 8-bit grey for grey images, else
// 24-bit; null when memory is short or the image is empty.
platform::GlobalHandle packedBitmapFrom(const QImage& image);

// The bytes of a BMP file holding the packed bitmap.
QByteArray bmpFileBytes(const uint8_t* packed, size_t size);

} // namespace gui
