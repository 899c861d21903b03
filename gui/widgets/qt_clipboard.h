// SPDX-License-Identifier: MIT
// The clipboard holding a display bitmap: copies offer it to other programs
// as PNG and BMP images; paste takes PNG or BMP through Qt's built-in
// readers and JPEG through the program's own decoder.
#pragma once

#include "platform/global_memory.h"

class QMimeData;

namespace gui {

// Clipboard data holding a copy of the packed bitmap, made into PNG or BMP
// only when another program asks for it.
QMimeData* bitmapMimeData(platform::GlobalHandle bitmap);

// Whether the data holds an image that paste can take.
bool clipboardHasBitmap(const QMimeData* data);

// A new packed bitmap from the data's image; null when there is none or it
// cannot be read.
platform::GlobalHandle clipboardBitmap(const QMimeData* data);

} // namespace gui
