// SPDX-License-Identifier: MIT
// Marker walking for tests.
#include "jpeg_segments.h"

#include <algorithm>

namespace testsupport {

namespace {

// Markers that carry no length field: SOI, EOI, RST0-RST7 and TEM (0x01).
bool standalone(int marker) {
  return marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

} // namespace

std::vector<Segment> listSegments(const std::vector<uint8_t>& jpeg) {
  std::vector<Segment> out;
  size_t i = 0;
  while (i + 1 < jpeg.size()) {
    // 0xFF00 is a stuffed zero inside entropy-coded data and 0xFFFF is fill before a marker, so
    // neither starts a segment.
    if (jpeg[i] != 0xFF || jpeg[i + 1] == 0x00 || jpeg[i + 1] == 0xFF) {
      i++; // entropy-coded data, stuffed zero or fill byte
      continue;
    }
    Segment s;
    s.marker = jpeg[i + 1];
    s.offset = i;
    i += 2;
    // A length word that reaches past the end is clamped to the data's end. A length below 2
    // stores no data but still moves on by that length.
    if (!standalone(s.marker) && i + 1 < jpeg.size()) {
      const size_t length = (static_cast<size_t>(jpeg[i]) << 8) | jpeg[i + 1];
      const size_t end = std::min(jpeg.size(), i + length);
      if (length >= 2) s.data.assign(jpeg.begin() + static_cast<long>(i) + 2, jpeg.begin() + static_cast<long>(end));
      i = end;
    }
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<int> markerCodes(const std::vector<uint8_t>& jpeg) {
  std::vector<int> codes;
  for (const Segment& s : listSegments(jpeg)) codes.push_back(s.marker);
  return codes;
}

} // namespace testsupport
