// SPDX-License-Identifier: MIT
// Hand-built JPEG datastreams (T.81 Annex B layouts).
#include "synthetic_jpeg.h"

#include "jpeg_writer.h"

#include <initializer_list>

namespace testsupport {

namespace {

void put(std::vector<uint8_t>& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
}

void put16(std::vector<uint8_t>& out, int value) { put(out, {value >> 8, value & 0xFF}); }

} // namespace

std::vector<uint8_t> flatGrayJpeg(uint16_t width, uint16_t height) {
  std::vector<uint8_t> out;
  put(out, {0xFF, 0xD8});
  put(out, {0xFF, 0xDB, 0x00, 67, 0x00}); // DQT slot 0, all steps 1
  for (int i = 0; i < 64; i++) put(out, {1});
  put(out, {0xFF, 0xC0, 0x00, 11, 8}); // SOF0, one component
  put16(out, height);
  put16(out, width);
  put(out, {1, 1, 0x11, 0});
  // DHT: DC slot 0 and AC slot 0, each one code of length 1 (symbol 0).
  for (int tableClass : {0x00, 0x10}) {
    put(out, {0xFF, 0xC4, 0x00, 20, tableClass, 1});
    for (int i = 1; i < 16; i++) put(out, {0});
    put(out, {0});
  }
  put(out, {0xFF, 0xDA, 0x00, 8, 1, 1, 0x00, 0, 63, 0}); // SOS
  const uint64_t blocks = static_cast<uint64_t>((width + 7) / 8) * ((height + 7) / 8);
  const uint64_t bits = blocks * 2; // '0' for DC, '0' for EOB
  for (uint64_t i = 0; i < bits / 8; i++) out.push_back(0x00);
  if (bits % 8 != 0) out.push_back(static_cast<uint8_t>(0xFF >> (bits % 8))); // pad with 1-bits
  put(out, {0xFF, 0xD9});
  return out;
}

std::vector<uint8_t> flatComponentsJpeg(const std::vector<int>& ids, const std::vector<int>& samples) {
  constexpr int kDcScale = 8; // every sample of a DC-only block is DC / 8 + 128
  CoefImage image;
  image.width = image.height = 8;
  for (size_t i = 0; i < ids.size(); ++i) {
    CoefComponent c;
    c.id = ids[i];
    c.widthInBlocks = c.heightInBlocks = c.arrayWidth = c.arrayHeight = 1;
    c.quant.fill(1);
    c.blocks.resize(1);
    c.blocks[0][0] = int16_t((samples[i] - 128) * kDcScale);
    image.components.push_back(c);
  }
  return writeCoefImage(image, {});
}

} // namespace testsupport
