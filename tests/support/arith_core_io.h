// SPDX-License-Identifier: MIT
// Byte sinks and sources that drive the arithmetic coder cores in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/decoder/arith_coder_core.h"
#include "codec/encoder/arith_coder_core.h"

namespace testsupport {

// An encoder core writing into a vector.
struct VectorArithEncoder {
  std::vector<uint8_t> bytes; // output so far
  uint8_t last = 0;           // a window of one byte, moved to `bytes` when full
  codec::DataDestination window{};
  codec::ArithEncoderCore core{};
  VectorArithEncoder();
};

// A decoder core reading from a vector; reading past its end throws.
struct VectorArithDecoder {
  std::vector<uint8_t> bytes; // input
  size_t position = 0;        // next byte to read
  int unreadMarker = 0;       // marker met in the data
  codec::ArithDecoderCore core{};
  explicit VectorArithDecoder(std::vector<uint8_t> input);
};

} // namespace testsupport
