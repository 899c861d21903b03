// SPDX-License-Identifier: MIT
// The layout of a JPEG file seen from its markers alone, without decoding:
// how many scans it has and where its image ends (after the EOI marker), so
// that the bytes some files keep after it — the video of a Motion Photo,
// a second picture — can be carried over or named. T.81 B.1.1: segments
// are skipped by their length, entropy-coded data by its markers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace transform {

// An APPn or COM segment: its marker code and where its data lies.
struct SegmentSpan {
  uint8_t marker = 0;  // 0xE0..0xEF or 0xFE
  uint64_t offset = 0; // first data byte (after the length word)
  uint32_t length = 0; // data bytes
};

struct JpegLayout {
  static constexpr size_t kMaxLaterSegments = 1000; // later segments listed at the most
  bool ended = false;                               // an EOI marker ends the image (else the file ends first)
  uint64_t imageEnd = 0;                            // offset just after the EOI marker (the file's size when none)
  uint64_t fileSize = 0;                            // bytes in the file
  int scans = 0;                          // scans before the end of the image (an SOS without components is none)
  std::vector<SegmentSpan> laterSegments; // APPn and COM segments after the first scan's header, in order
  SegmentSpan mpf;                        // the first MPF APP2 segment before the first scan (length 0: none)

  // Bytes after the end of the image.
  uint64_t trailingBytes() const { return fileSize - imageEnd; }
};

// Walks the file open as `fd` from its first byte (with pread: the
// descriptor's position and any stream over it stay as they are); false
// when it does not begin with SOI or cannot be read.
bool readJpegLayout(int fd, JpegLayout* layout);

// Appends the `count` bytes at `offset` of the file open as `fd` to `out`; false (errno set) on failure.
bool appendFileBytes(int fd, uint64_t offset, uint64_t count, std::FILE* out);

} // namespace transform
