// SPDX-License-Identifier: MIT
// Test helpers for the Huffman entropy encoder: an encoder session set up
// by hand for one scan at a time (no master, no marker writer), a small
// destination that collects bytes, a minimal JPEG file assembler so outside
// decoders can judge the entropy-coded data, and bit strings for expected data.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/common/data_source.h"
#include "codec/encoder/compress_session.h"
#include "codec_errors.h"

namespace testsupport {

// T.81 zig-zag order of an n x n block as positions row * 8 + column, then
// 16 entries of 63 (the layout the encoder's naturalOrder has).
std::vector<int> zigzagOrder(int n);

// Destination into a vector through a small window, so the window is
// emptied often; it can refuse (suspend) a number of times.
struct VectorDestination : codec::DataDestination {
  static constexpr size_t kWindow = 16; // bytes in the window
  uint8_t window[kWindow];              // the window
  std::vector<uint8_t> bytes;           // everything emptied so far
  int refusals = 0;                     // emptyOutputBuffer calls still to refuse
  int emptyCalls = 0;                   // emptyOutputBuffer calls seen
  void drain();                         // moves the pending window bytes out
};

// One component of a hand-made frame.
struct HarnessComponent {
  int hSampling = 1; // sampling factors
  int vSampling = 1;
  int dcTableNo = 0; // entropy table slots
  int acTableNo = 0;
  int quantTableNo = 0; // DQT slot written for it by file()
};

// A coded scan: its parameters, tables and data, for assembling a file.
struct CodedScan {
  std::vector<int> components;                            // component indexes
  int Ss, Se, Ah, Al;                                     // progression parameters
  std::vector<std::pair<int, codec::HuffTable>> dcTables; // slot and table used
  std::vector<std::pair<int, codec::HuffTable>> acTables;
  std::vector<uint8_t> data; // entropy-coded bytes
};

// An encoder session with a vector destination and scans set up by hand.
struct HuffmanHarness {
  explicit HuffmanHarness(const std::vector<HarnessComponent>& components = {HarnessComponent{}}, int blockSize = 8);
  HuffmanHarness(const HuffmanHarness&) = delete;
  HuffmanHarness& operator=(const HuffmanHarness&) = delete;

  // Sets the scan: components by index, progression parameters; the MCU
  // layout follows T.81 A.2 (one block per MCU for a single component).
  void setScan(const std::vector<int>& componentIndexes, int Ss, int Se, int Ah, int Al);
  // Runs one pass (statistics or output) over the MCUs, each a list of blocks.
  void runPass(const std::vector<std::vector<codec::CoefBlock*>>& mcus, bool gatherStatistics);
  // Output pass (after a statistics pass when `optimize`); returns the scan's bytes.
  std::vector<uint8_t> encode(const std::vector<std::vector<codec::CoefBlock*>>& mcus, bool optimize = false);
  // encode() for the current scan, recorded for file().
  void encodeScan(const std::vector<std::vector<codec::CoefBlock*>>& mcus, bool optimize);
  // SOI, DQT (quantTables, or slot 0 with all steps 1 when empty), SOF0 or SOF2,
  // the recorded scans with their DHTs, EOI.
  std::vector<uint8_t> file(int width, int height) const;

  EncoderSession encoder;                            // the session and its throwing error manager
  codec::CompressSession& session;                   // encoder.session
  VectorDestination destination;                     // where the bytes go
  std::vector<int> order;                            // naturalOrder storage
  std::vector<CodedScan> scans;                      // scans recorded by encodeScan
  std::vector<std::array<uint16_t, 64>> quantTables; // DQT slots 0.. in natural order, for file()
};

// Bits written most significant first, given as strings of '0' and '1'
// (spaces ignored); bytes() pads with 1-bits; 0x00 follows every 0xFF.
struct BitString {
  BitString& add(const std::string& bits);
  BitString& add(uint32_t value, int size);
  BitString& addMarker(uint8_t code); // pads, then 0xFF code unstuffed
  std::vector<uint8_t> bytes() const;
  std::vector<uint8_t> done; // complete bytes so far
  std::string pending;       // bits not yet a byte
};

// Canonical code of `symbol` in `table` as a bit string (T.81 Annex C), or "" when absent.
std::string codeOf(const codec::HuffTable& table, int symbol);

} // namespace testsupport
