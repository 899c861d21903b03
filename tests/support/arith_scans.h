// SPDX-License-Identifier: MIT
// Drives the arithmetic entropy encoder and decoder on hand-built sessions:
// one component, one block per MCU, scans described by ArithScan.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace testsupport {

using Block = std::array<int16_t, 64>; // coefficients in natural order

struct ArithScan {
  int blockSize = 8;        // DCT block size 1..16 (gives limSe and the zig-zag table)
  bool progressive = false; // progressive frame
  int Ss = 0;               // spectral selection and successive approximation
  int Se = 63;
  int Ah = 0;
  int Al = 0;
  uint32_t restartInterval = 0; // MCUs per restart interval
  int dcL = 0;                  // conditioning of table 0
  int dcU = 1;
  int acK = 5;
};

// What the encoder's statistics looked like while coding.
struct ArithEncodeTrace {
  std::vector<int> contexts;   // DC conditioning category after each block
  std::vector<uint8_t> acBins; // AC bins of table 0 at the end (empty when unused)
};

// Entropy-coded data (RST markers included) of one scan over `blocks`.
std::vector<uint8_t> arithEncodeScan(const ArithScan& scan, const std::vector<Block>& blocks,
                                     ArithEncodeTrace* trace = nullptr);

struct ArithDecodeOutcome {
  int warnings = 0;              // warnings counted over all scans
  std::vector<int> warningCodes; // their message codes, in order
  std::vector<int> contexts;     // DC conditioning category after each block of the last scan
  std::vector<uint8_t> acBins;   // AC bins of table 0 at the end (empty when unused)
};

// Decodes the scans (each the data of one scan; an EOI marker is appended)
// into `blocks` in one decoding session, as a reader of the whole file would.
ArithDecodeOutcome arithDecodeScans(const std::vector<ArithScan>& scans, const std::vector<std::vector<uint8_t>>& data,
                                    std::vector<Block>& blocks);

} // namespace testsupport
