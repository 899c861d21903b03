// SPDX-License-Identifier: MIT
// JpegBuilder: assembles JPEG datastreams byte by byte for tests that need
// exact control over markers (structural faults, odd tables, suspension).
//
//   Bytes file = JpegBuilder()
//                    .soi()
//                    .dqt(0, std::vector<int>(64, 1))
//                    .sof(kSOF0, 8, 16, 16, {{1, 1, 1, 0}})
//                    .flatHuffmanTables()
//                    .sos({{1, 0, 0}})
//                    .flatScanData(4)
//                    .eoi()
//                    .bytes();
//
// Every segment method writes the marker, a length word computed from the
// payload (unless the method takes an explicit length) and the payload, in
// the layouts of T.81 Annex B. Nothing is validated: wrong values are written
// as given, which is the point. `segment` and `raw` write anything else.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

struct FrameComponent {
  int id;         // Ci
  int h;          // Hi
  int v;          // Vi
  int quantTable; // Tqi
};

struct ScanComponent {
  int id;      // Csj
  int dcTable; // Tdj
  int acTable; // Taj
};

class JpegBuilder {
 public:
  JpegBuilder& soi();
  JpegBuilder& eoi();
  // A bare marker: 0xFF followed by the code (RSTn, TEM, SOI...).
  JpegBuilder& marker(int code);
  // 0xFF code, length word (payload size + 2) and payload.
  JpegBuilder& segment(int code, const Bytes& payload);
  // As segment, with the length word given explicitly (may be wrong on purpose).
  JpegBuilder& segmentWithLength(int code, int length, const Bytes& payload);
  // Bytes written as they are (entropy-coded data, garbage, fill bytes).
  JpegBuilder& raw(const Bytes& data);

  // SOFn with the given precision, size and components.
  JpegBuilder& sof(int code, int precision, int width, int height, const std::vector<FrameComponent>& comps);
  // SOS with the scan components and Ss, Se, Ah, Al.
  JpegBuilder& sos(const std::vector<ScanComponent>& comps, int ss = 0, int se = 63, int ah = 0, int al = 0);
  // DQT with one table; `values` are written in the given (zig-zag) order,
  // one byte each or, with sixteenBit, two bytes big-endian.
  JpegBuilder& dqt(int index, const std::vector<int>& values, bool sixteenBit = false);
  // DHT with one table; tableClass 0 = DC, 1 = AC.
  JpegBuilder& dht(int tableClass, int index, const std::array<int, 16>& counts, const Bytes& symbols);
  // DRI with the restart interval.
  JpegBuilder& dri(int interval);
  // DAC with (Tc|Tb, Cs) pairs.
  JpegBuilder& dac(const std::vector<std::pair<int, int>>& pairs);
  // APPn (n = 0..15) and COM.
  JpegBuilder& app(int n, const Bytes& payload);
  JpegBuilder& com(const std::string& text);
  // JFIF APP0 (version, density unit, densities, no thumbnail).
  JpegBuilder& jfif(int major = 1, int minor = 1, int unit = 0, int xDensity = 1, int yDensity = 1);
  // Adobe APP14 with version 100, zero flags and the transform code.
  JpegBuilder& adobe(int transform);

  // DC table 0 and AC table 0 of one symbol each (symbol 0 with code '0'),
  // so that every block of an all-zero image costs two 0 bits.
  JpegBuilder& flatHuffmanTables();
  // Entropy-coded data of `blocks` all-zero blocks under flatHuffmanTables,
  // padded with 1 bits (T.81 F.1.2.3).
  JpegBuilder& flatScanData(int blocks);

  const Bytes& bytes() const { return data_; }

  // Big-endian 16-bit value as two bytes.
  static Bytes word(int value);

 private:
  Bytes data_; // the stream so far
};

} // namespace testsupport
