// SPDX-License-Identifier: MIT
// What a file that is not a JPEG file is, from its first bytes: for the
// reason a user reads when it cannot be opened.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pixels {

// "not a JPEG file (it starts with 89 50 4E 47: a PNG image)", naming the
// kind of the better-known image and document formats, otherwise "(it
// starts with 68 65 6C 6C, where a JPEG file starts with FF D8)"; for no
// bytes at all, "the file is empty".
std::string notJpegReason(std::span<const uint8_t> start);

} // namespace pixels
