// SPDX-License-Identifier: MIT
// Measures on decoded pixels: PSNR between two images and an area-mean
// reduction to compare pictures at a smaller size.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// Peak signal-to-noise ratio in dB of two equally long sample runs; 99 when equal, 0 when sizes differ.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// Packed pixels of width x height with `channels` samples each, reduced to
// outWidth x outHeight by the mean over the area each output pixel covers.
std::vector<uint8_t> areaReduce(const std::vector<uint8_t>& pixels, int width, int height, int channels, int outWidth,
                                int outHeight);

} // namespace testsupport
