// SPDX-License-Identifier: MIT
// Decoding a whole datastream to pixels through startDecompress and
// readScanlines, one row per call, for the decoder's tests.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace codec {
struct DecompressSession;
} // namespace codec

namespace testsupport {

// What a decode to pixels gave.
struct Decoded {
  uint32_t width = 0;
  uint32_t height = 0;
  int components = 0;
  std::vector<uint8_t> pixels;               // rows of width * components samples
  std::vector<std::pair<int, int>> dctSizes; // per component, as decoding used them
  int recOutbufHeight = 0;
  int warnings = 0;
};

// Changes the decoding parameters after the header is read.
using DecodeSetup = std::function<void(codec::DecompressSession*)>;

// Decodes `data` after `setup`; a fatal error throws CodecError.
Decoded decodePixels(const std::vector<uint8_t>& data, const DecodeSetup& setup = {});

} // namespace testsupport
