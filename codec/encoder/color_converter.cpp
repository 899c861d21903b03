// SPDX-License-Identifier: MIT
// Colour conversion of input pixels: R, G, B to Y, Cb, Cr with the JFIF /
// ITU-R BT.601 equations on full-range samples, or grey copied as it is.
#include <algorithm>
#include <cmath>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/encoder/color_converter.h"
#include "codec/encoder/pixel_encoder.h"

namespace codec {

namespace {

using rgbycc::kChromaOffset;
using rgbycc::kHalf;
using rgbycc::kScaleBits;
constexpr int kTableSize = kMaxSampleValue + 1; // one entry per sample value

// Multipliers of R, G and B in each of Y, Cb and Cr.
constexpr double kWeights[3][3] = {
    {0.299, 0.587, 0.114},             // Y
    {-0.168735892, -0.331264108, 0.5}, // Cb
    {0.5, -0.418687589, -0.081312411}, // Cr
};

struct Converter : ColorConverter {
  int32_t products[3][3][kTableSize]; // [output][input] weight * value, scaled by 2^16
  rgbycc::SplitWeights split;         // the same entries in the vector builds' form
  rgbycc::VectorRow vectorRow;        // converts the first pixels of a row; null: none
};

int32_t scaled(double weight, int value) {
  const double product = weight * value * (1 << kScaleBits);
  return static_cast<int32_t>(product >= 0 ? product + 0.5 : product - 0.5);
}

// Cb and Cr round with half minus one so that 255.5 stays below 256.
constexpr int32_t biasOf(int output) { return output == 0 ? kHalf : kChromaOffset + kHalf - 1; }

void convertRgb(CompressSession* session, const Sample* input, SampleRow* output, uint32_t width) {
  const auto* self = static_cast<const Converter*>(session->colorConverter);
  uint32_t x = self->vectorRow != nullptr ? self->vectorRow(self->split, input, output, width) : 0;
  for (input += size_t{x} * 3; x < width; x++, input += 3) {
    for (int c = 0; c < 3; c++) {
      const auto& p = self->products[c];
      const int32_t sum = p[0][input[0]] + p[1][input[1]] + p[2][input[2]] + biasOf(c);
      output[c][x] = static_cast<Sample>(std::clamp(sum >> kScaleBits, 0, kMaxSampleValue));
    }
  }
}

// The tables in the vector builds' form; false when an entry differs from it.
bool splitTables(Converter* self) {
  rgbycc::SplitWeights& split = self->split;
  for (int c = 0; c < 3; c++) {
    split.bias[c] = biasOf(c);
    for (int i = 0; i < 3; i++) {
      const double weight = kWeights[c][i] * (1 << kScaleBits);
      const auto rounded = static_cast<int32_t>(std::lround(weight));
      const int32_t wraps = (rounded + (1 << 15)) >> kScaleBits;
      split.wraps[c][i] = static_cast<int16_t>(wraps);
      split.whole[c][i] = static_cast<int16_t>(rounded - wraps * (1 << kScaleBits));
      split.fraction[c][i] = static_cast<int16_t>(std::lround((weight - rounded) * (1 << rgbycc::kFractionBits)));
      for (int v = 0; v < kTableSize; v++) {
        const int32_t correction = (v * split.fraction[c][i] + rgbycc::kFractionHalf) >> rgbycc::kFractionBits;
        if (rounded * v + correction != self->products[c][i][v]) return false;
      }
    }
  }
  return true;
}

void copyGrey(CompressSession*, const Sample* input, SampleRow* output, uint32_t width) {
  std::copy(input, input + width, output[0]);
}

} // namespace

void initColorConverter(CompressSession* session) {
  auto* self = static_cast<Converter*>(session->memory->allocSmall(session, kPoolImage, sizeof(Converter)));
  session->colorConverter = self;
  if (session->inColorSpace == Grayscale && session->inputComponents == 1 && session->jpegColorSpace == Grayscale) {
    self->convertRow = copyGrey;
    return;
  }
  if (session->inColorSpace != RGB || session->inputComponents != 3 || session->jpegColorSpace != YCbCr)
    fatal(session, kConversionNotSupported);
  self->convertRow = convertRgb;
  for (int c = 0; c < 3; c++)
    for (int i = 0; i < 3; i++)
      for (int v = 0; v < kTableSize; v++) self->products[c][i][v] = scaled(kWeights[c][i], v);
  self->vectorRow = splitTables(self) ? rgbycc::findVectorRow() : nullptr;
}

} // namespace codec
