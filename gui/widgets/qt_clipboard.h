// SPDX-License-Identifier: MIT
// The clipboard holding a display bitmap: copies offer it to other programs
// as PNG and BMP images; paste takes PNG or BMP through Qt's built-in
// readers, JPEG through the program's own decoder, and an image another
// program offers as pixels (a QImage) when nothing JPEG comes with it.
#pragma once

#include <optional>

#include "platform/global_memory.h"
#include "platform/message.h"

class QMimeData;

namespace gui {

// Clipboard data holding a copy of the packed bitmap, made into PNG or BMP
// only when another program asks for it.
QMimeData* bitmapMimeData(platform::GlobalHandle bitmap);

// Whether the data holds an image that paste can take.
bool clipboardHasBitmap(const QMimeData* data);

// A new packed bitmap from the data's image; null when there is none or it
// cannot be read (with `failure`, the loader's message when a JPEG image failed).
platform::GlobalHandle clipboardBitmap(const QMimeData* data, std::optional<platform::Message>* failure = nullptr);

} // namespace gui
