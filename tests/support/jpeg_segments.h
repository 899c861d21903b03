// SPDX-License-Identifier: MIT
// Walking the marker segments of a JPEG datastream (T.81 B.1.1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

struct Segment {
  int marker = 0;            // marker code (0xD8 for SOI, ...)
  size_t offset = 0;         // offset of the 0xFF of the marker
  std::vector<uint8_t> data; // segment bytes after the length word (empty for SOI, EOI, RSTn)
};

// Every marker in file order, RSTn inside entropy-coded data included.
std::vector<Segment> listSegments(const std::vector<uint8_t>& jpeg);

// Only the marker codes, in order.
std::vector<int> markerCodes(const std::vector<uint8_t>& jpeg);

} // namespace testsupport
