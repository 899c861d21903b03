// SPDX-License-Identifier: MIT
// Small previews of a JPEG image, encoded as baseline JPEG for an Exif IFD1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace transform {

// A baseline JPEG of at most maxSide x maxSide showing the image (decoded at the DCT scale
// 1/2, 1/4 or 1/8 that gives at least the thumbnail size, then reduced), empty on failure.
std::vector<uint8_t> makeThumbnail(const uint8_t* jpeg, size_t length, uint32_t maxSide = 160);

} // namespace transform
