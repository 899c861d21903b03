// SPDX-License-Identifier: MIT
#include "jpeg_builder.h"

namespace testsupport {
namespace {

// Marker codes from T.81 Table B.1; each is written after a 0xFF byte.
constexpr int kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA, kDQT = 0xDB, kDHT = 0xC4, kDRI = 0xDD, kDAC = 0xCC;
constexpr int kAPP0 = 0xE0, kCOM = 0xFE;

void append(Bytes& out, const Bytes& in) { out.insert(out.end(), in.begin(), in.end()); }

} // namespace

Bytes JpegBuilder::word(int value) {
  // Only the low 16 bits are kept: 300 gives 0x01 0x2C, and 65536 gives 0x00 0x00.
  return {static_cast<uint8_t>((value >> 8) & 0xFF), static_cast<uint8_t>(value & 0xFF)};
}

JpegBuilder& JpegBuilder::soi() { return marker(kSOI); }
JpegBuilder& JpegBuilder::eoi() { return marker(kEOI); }

JpegBuilder& JpegBuilder::marker(int code) {
  data_.push_back(0xFF);
  data_.push_back(static_cast<uint8_t>(code));
  return *this;
}

JpegBuilder& JpegBuilder::segment(int code, const Bytes& payload) {
  // The length counts its own two bytes but not the marker, so a 3-byte payload gets length 5.
  return segmentWithLength(code, static_cast<int>(payload.size()) + 2, payload);
}

JpegBuilder& JpegBuilder::segmentWithLength(int code, int length, const Bytes& payload) {
  marker(code);
  append(data_, word(length));
  append(data_, payload);
  return *this;
}

JpegBuilder& JpegBuilder::raw(const Bytes& bytes) {
  append(data_, bytes);
  return *this;
}

JpegBuilder& JpegBuilder::sof(int code, int precision, int width, int height,
                              const std::vector<FrameComponent>& comps) {
  // The payload follows T.81 B.2.2: precision, then height before width, then the component count
  // and three bytes per component.
  Bytes p{static_cast<uint8_t>(precision)};
  append(p, word(height));
  append(p, word(width));
  p.push_back(static_cast<uint8_t>(comps.size()));
  for (const FrameComponent& c : comps) {
    p.push_back(static_cast<uint8_t>(c.id));
    // Both sampling factors share one byte, horizontal in the high nibble; neither is masked,
    // since nothing here is validated.
    p.push_back(static_cast<uint8_t>((c.h << 4) | c.v));
    p.push_back(static_cast<uint8_t>(c.quantTable));
  }
  return segment(code, p);
}

JpegBuilder& JpegBuilder::sos(const std::vector<ScanComponent>& comps, int ss, int se, int ah, int al) {
  Bytes p{static_cast<uint8_t>(comps.size())};
  for (const ScanComponent& c : comps) {
    p.push_back(static_cast<uint8_t>(c.id));
    p.push_back(static_cast<uint8_t>((c.dcTable << 4) | c.acTable));
  }
  p.push_back(static_cast<uint8_t>(ss));
  p.push_back(static_cast<uint8_t>(se));
  // Ah and Al share the last byte, with Ah in the high nibble.
  p.push_back(static_cast<uint8_t>((ah << 4) | al));
  return segment(kSOS, p);
}

JpegBuilder& JpegBuilder::dqt(int index, const std::vector<int>& values, bool sixteenBit) {
  // The precision flag (1 for 16-bit entries) goes in the high nibble and the table slot in the
  // low nibble. The number of values written is whatever the caller passes.
  Bytes p{static_cast<uint8_t>(((sixteenBit ? 1 : 0) << 4) | index)};
  for (int v : values) {
    if (sixteenBit)
      append(p, word(v));
    else
      p.push_back(static_cast<uint8_t>(v));
  }
  return segment(kDQT, p);
}

JpegBuilder& JpegBuilder::dht(int tableClass, int index, const std::array<int, 16>& counts, const Bytes& symbols) {
  // Table class in the high nibble and slot in the low, then the 16 counts of codes per length,
  // then the symbols as given.
  Bytes p{static_cast<uint8_t>((tableClass << 4) | index)};
  for (int c : counts) p.push_back(static_cast<uint8_t>(c));
  append(p, symbols);
  return segment(kDHT, p);
}

JpegBuilder& JpegBuilder::dri(int interval) { return segment(kDRI, word(interval)); }

JpegBuilder& JpegBuilder::dac(const std::vector<std::pair<int, int>>& pairs) {
  Bytes p;
  for (auto [index, value] : pairs) {
    p.push_back(static_cast<uint8_t>(index));
    p.push_back(static_cast<uint8_t>(value));
  }
  return segment(kDAC, p);
}

// APPn codes are consecutive from 0xE0, so n 14 gives 0xEE.
JpegBuilder& JpegBuilder::app(int n, const Bytes& payload) { return segment(kAPP0 + n, payload); }

JpegBuilder& JpegBuilder::com(const std::string& text) { return segment(kCOM, Bytes(text.begin(), text.end())); }

JpegBuilder& JpegBuilder::jfif(int major, int minor, int unit, int xDensity, int yDensity) {
  // The zero byte after the letters ends the identifier, as the JFIF layout requires.
  Bytes p{'J', 'F', 'I', 'F', 0, static_cast<uint8_t>(major), static_cast<uint8_t>(minor), static_cast<uint8_t>(unit)};
  append(p, word(xDensity));
  append(p, word(yDensity));
  p.push_back(0); // thumbnail width
  p.push_back(0); // thumbnail height
  return app(0, p);
}

JpegBuilder& JpegBuilder::adobe(int transform) {
  Bytes p{'A', 'd', 'o', 'b', 'e'};
  // Version word 100, then two flag words of zero, then the one-byte transform code.
  append(p, word(100));
  append(p, word(0));
  append(p, word(0));
  p.push_back(static_cast<uint8_t>(transform));
  return app(14, p);
}

JpegBuilder& JpegBuilder::flatHuffmanTables() {
  std::array<int, 16> oneCode{};
  // Each table gets one code of length 1, which is the canonical code '0' for symbol 0x00. In the
  // DC table that symbol means category 0; in the AC table it means end of block.
  oneCode[0] = 1;
  dht(0, 0, oneCode, {0x00});
  return dht(1, 0, oneCode, {0x00});
}

JpegBuilder& JpegBuilder::flatScanData(int blocks) {
  // Each block costs one DC code and one end-of-block code, one bit each.
  const int bits = blocks * 2;
  Bytes data(static_cast<size_t>((bits + 7) / 8), 0);
  // The spare low bits of the last byte are set to 1. For example, 3 blocks give 6 bits, so one
  // byte 0x03 (00000011); 4 blocks fill a whole byte 0x00 and need no padding.
  if (bits % 8 != 0) data.back() = static_cast<uint8_t>(0xFF >> (bits % 8));
  return raw(data);
}

} // namespace testsupport
