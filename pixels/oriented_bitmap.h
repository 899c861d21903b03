// SPDX-License-Identifier: MIT
// A packed bitmap turned or mirrored into a new one: what an oriented
// document shows, copies and prints.
#pragma once

#include <cstdint>

#include "platform/global_memory.h"
#include "transform/orientation.h"

namespace pixels {

// Whether orientBitmap can turn this bitmap: an information header, bottom-up
// rows of 8, 24 or 32 bits per pixel (what the loader and most pastes give).
bool canOrientBitmap(const uint8_t* packed);

// A new packed bitmap showing `packed` in orientation `o`: the same header
// (size fields updated) and colour table, the pixels moved. Null when the
// bitmap cannot be oriented or memory is short.
platform::GlobalHandle orientBitmap(const uint8_t* packed, transform::Orientation o);

} // namespace pixels
