// SPDX-License-Identifier: MIT
// The MPF index of a file that holds further images after its own (CIPA
// DC-007: a camera's preview or stereo image, a phone's depth map): an APP2
// segment whose MP Entry offsets count from its own MP header (5.2.3.3).
// When an output keeps the bytes after the end of the image, the first
// image's length and the header's place change, so each entry's offset is
// set again to reach the same further image; an index that cannot be mended
// so, or whose images are left out, is left out of the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "transform/driver_support.h"
#include "transform/jpeg_layout.h"

namespace transform {

// Where the first image and the MP header lie, in a file and in what is written from it.
struct MpfMove {
  uint64_t oldHeader = 0;   // offset of the source's MP header (its byte order mark)
  uint64_t oldImageEnd = 0; // offset just after the source's first image
  uint64_t oldFileSize = 0; // bytes in the source
  uint64_t newHeader = 0;   // offset of the output's MP header
  uint64_t newImageEnd = 0; // offset just after the output's image, where the kept bytes begin
};

// Rewrites the MP Index IFD's entries in `segment` (an APP2 segment's data,
// its MPF signature first) for `move`: the first image's length becomes
// the output's, and each further image's offset reaches the same bytes
// after the end of the image. False, with `segment` unchanged, when the
// index cannot be read or an entry points anywhere but those bytes.
bool moveMpfEntries(uint8_t* segment, size_t length, const MpfMove& move);

// Before the bytes after the source's end of image (`source`) are appended
// to the output being written in `file` (`keepTrailing`) or left out:
// mends its MPF segment to point at them, or leaves the segment out and
// sets `note` when they are left out or it cannot be mended. False (errno
// set) when the output cannot be read or written.
bool mendMpfIndex(std::FILE* file, const JpegLayout& source, bool keepTrailing, std::string* note);

// mendMpfIndex for a driver call's output, the note to its options' log;
// fails through the encoder session when the output cannot be read or written.
void carryMpfIndex(DriverCall& call, const JpegLayout& source);

} // namespace transform
