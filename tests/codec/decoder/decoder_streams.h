// SPDX-License-Identifier: MIT
// Small streams shared by the decoder-front tests.
#pragma once

#include <vector>

#include "support/jpeg_builder.h"

namespace testsupport {

constexpr int kTestSOF0 = 0xC0, kTestSOF1 = 0xC1, kTestSOF2 = 0xC2, kTestSOF3 = 0xC3, kTestSOF9 = 0xC9;

// SOI and a flat DQT 0 (all steps 1).
inline JpegBuilder startOfStream() { return JpegBuilder().soi().dqt(0, std::vector<int>(64, 1)); }

// A complete baseline greyscale stream of width x height with all-zero blocks.
inline Bytes grayStream(int width = 16, int height = 16) {
  int blocks = ((width + 7) / 8) * ((height + 7) / 8);
  return startOfStream()
      .sof(kTestSOF0, 8, width, height, {{1, 1, 1, 0}})
      .flatHuffmanTables()
      .sos({{1, 0, 0}})
      .flatScanData(blocks)
      .eoi()
      .bytes();
}

// A stream cut after the first SOS: enough for readHeader.
inline Bytes headerOnly(int sofCode, int precision, int width, int height, const std::vector<FrameComponent>& comps,
                        const std::vector<ScanComponent>& scan, int ss = 0, int se = 63) {
  return startOfStream().sof(sofCode, precision, width, height, comps).flatHuffmanTables().sos(scan, ss, se).bytes();
}

} // namespace testsupport
