// SPDX-License-Identifier: MIT
// Tiny JPEG files built byte by byte, for geometry that no fixture has.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// A baseline greyscale JPEG of the given size whose every coefficient is 0
// (a flat mid-grey image): one-symbol DC and AC tables, each block coded as
// the two one-bit codes of DC category 0 and EOB.
std::vector<uint8_t> flatGrayJpeg(uint16_t width, uint16_t height);

// An 8x8 baseline file with one component per identifier in `ids`, each flat
// at its sample in `samples` (a DC-only block), for colour layouts no
// fixture has (two components, CMYK, YCCK, RGB identifiers).
std::vector<uint8_t> flatComponentsJpeg(const std::vector<int>& ids, const std::vector<int>& samples);

} // namespace testsupport
