// Tiny JPEG files built byte by byte, for geometry that no fixture has.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// A baseline greyscale JPEG of the given size whose every coefficient is 0
// (a flat mid-grey image): one-symbol DC and AC tables, each block coded as
// the two one-bit codes of DC category 0 and EOB.
std::vector<uint8_t> flatGrayJpeg(uint16_t width, uint16_t height);

} // namespace testsupport
