// SPDX-License-Identifier: MIT
// Test-side JPEG writer: writes coefficient grids (jpeg_coefficients.h) as baseline,
// extended-sequential (any block size up to 8) or progressive Huffman files, so
// that decoding can be checked coefficient by coefficient and ffmpeg can judge
// the streams. Independent of the codec: its own tables, zig-zag and bit output.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "jpeg_coefficients.h"

namespace testsupport {

// A Huffman table as DHT carries it.
struct HuffSpec {
  std::array<uint8_t, 17> counts{}; // [l] codes of length l
  std::vector<uint8_t> symbols;     // in code order
};
HuffSpec testDcTable(); // all 16 DC categories, codes of 2 to 12 bits
HuffSpec testAcTable(); // all 256 symbols, codes of 3 to 16 bits

// Canonical codes of a HuffSpec (T.81 C.2).
struct HuffCodes {
  explicit HuffCodes(const HuffSpec& spec);
  std::array<uint16_t, 256> code{};  // code of each symbol
  std::array<uint8_t, 256> length{}; // its length, 0 when absent
};

// Entropy-coded bytes with 0xFF stuffing; flush pads with one bits.
class BitSink {
 public:
  explicit BitSink(std::vector<uint8_t>& out) : out_(out) {}
  void put(uint32_t bits, int count);
  void putSymbol(const HuffCodes& codes, int symbol) { put(codes.code[symbol], codes.length[symbol]); }
  // Category and extra bits of a value (T.81 F.1.2.1).
  void putValue(const HuffCodes& codes, int runShifted, int value);
  void flush();

 private:
  std::vector<uint8_t>& out_;
  uint32_t acc_ = 0; // pending bits, right-aligned
  int pending_ = 0;  // how many
};

// One scan of a script.
struct ScanSpec {
  std::vector<int> comps; // component indices
  int Ss = 0, Se = 63, Ah = 0, Al = 0;
};

struct WriteOptions {
  int sofMarker = 0xC0;            // 0xC0, 0xC1 or 0xC2
  int restartInterval = 0;         // MCUs per interval, 0 for none
  std::vector<ScanSpec> scans;     // empty: one interleaved sequential scan
  HuffSpec dcSpec = testDcTable(); // tables the data is coded with
  HuffSpec acSpec = testAcTable();
  int tableNo = 0;      // DHT slot named by every scan component
  bool writeDht = true; // false: no DHT (the decoder's defaults apply)
};

// Zig-zag sequence of an n x n block as row * 8 + column positions (T.81 Figure A.6).
std::vector<int> zigzagPositions(int n);
// A full progressive script: DC with one bit of approximation, spectral bands,
// and two AC refinement passes.
std::vector<ScanSpec> progressiveScript(int componentCount);

// A synthetic image with block size n: random coefficients in the n x n corner
// (at most 8 x 8), grey or 4:2:0 colour; quantization steps 1.
CoefImage randomCoefImage(int n, uint32_t width, uint32_t height, bool color, unsigned seed);
// The same with the components' sampling factors given (h, v per component).
CoefImage randomCoefImage(int n, uint32_t width, uint32_t height, const std::vector<std::pair<int, int>>& sampling,
                          unsigned seed);

std::vector<uint8_t> writeCoefImage(const CoefImage& image, const WriteOptions& options);

// Pieces for hand-built streams.
void putMarker(std::vector<uint8_t>& out, int code);
void putSegment(std::vector<uint8_t>& out, int code, const std::vector<uint8_t>& body);
void putDht(std::vector<uint8_t>& out, int classAndIndex, const HuffSpec& spec);

} // namespace testsupport
