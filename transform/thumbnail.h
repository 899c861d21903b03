// SPDX-License-Identifier: MIT
// Small previews of a JPEG image, encoded as baseline JPEG for an Exif IFD1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace transform {

// A baseline JPEG of at most maxSide x maxSide showing the image (decoded at the DCT scale
// 1/2, 1/4 or 1/8 that gives at least the thumbnail size, then reduced), empty on failure.
std::vector<uint8_t> makeThumbnail(const uint8_t* jpeg, size_t length, uint32_t maxSide = 160);

// How closely a thumbnail shows an image: the PSNR in dB of its luma against
// the image's, reduced to the thumbnail's size (decoded at the DCT scale
// near it, then area means). When their shapes differ, the image is fitted
// into the thumbnail's middle and only that part counts (cameras fill the
// rest with bars). Empty when either cannot be decoded.
std::optional<double> thumbnailPsnr(const uint8_t* jpeg, size_t length, const uint8_t* thumbnail,
                                    size_t thumbnailLength);

// What thumbnailPsnr gives for a thumbnail equal to the reduced image.
constexpr double kIdenticalPsnr = 99.0;

// The PSNR from which a thumbnail is taken to show its image: thumbnails
// reduced by other scalers, letterboxed a row off or grey reach 23 to 42 dB;
// one showing another picture or a larger part of the same one stays below
// (about 6 to 17 dB).
constexpr double kThumbnailMatchPsnr = 20.0;

} // namespace transform
