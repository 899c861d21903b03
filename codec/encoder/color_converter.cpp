// SPDX-License-Identifier: MIT
// Colour conversion of input pixels: R, G, B to Y, Cb, Cr with the JFIF /
// ITU-R BT.601 equations on full-range samples, or grey copied as it is.
#include <algorithm>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/encoder/pixel_encoder.h"

namespace codec {

namespace {

constexpr int kScaleBits = 16;                                          // fraction bits of the table entries
constexpr int32_t kHalf = int32_t{1} << (kScaleBits - 1);               // rounds a scaled sum
constexpr int32_t kChromaOffset = int32_t{kCenterSample} << kScaleBits; // centres Cb and Cr
constexpr int kTableSize = kMaxSampleValue + 1;                         // one entry per sample value

// Multipliers of R, G and B in each of Y, Cb and Cr.
constexpr double kWeights[3][3] = {
    {0.299, 0.587, 0.114},             // Y
    {-0.168735892, -0.331264108, 0.5}, // Cb
    {0.5, -0.418687589, -0.081312411}, // Cr
};

struct Converter : ColorConverter {
  int32_t products[3][3][kTableSize]; // [output][input] weight * value, scaled by 2^16
};

int32_t scaled(double weight, int value) {
  const double product = weight * value * (1 << kScaleBits);
  return static_cast<int32_t>(product >= 0 ? product + 0.5 : product - 0.5);
}

void convertRgb(CompressSession* session, const Sample* input, SampleRow* output, uint32_t width) {
  const auto* self = static_cast<const Converter*>(session->colorConverter);
  for (uint32_t x = 0; x < width; x++, input += 3) {
    for (int c = 0; c < 3; c++) {
      const auto& p = self->products[c];
      // Cb and Cr round with half minus one so that 255.5 stays below 256.
      const int32_t bias = c == 0 ? kHalf : kChromaOffset + kHalf - 1;
      const int32_t sum = p[0][input[0]] + p[1][input[1]] + p[2][input[2]] + bias;
      output[c][x] = static_cast<Sample>(std::clamp(sum >> kScaleBits, 0, kMaxSampleValue));
    }
  }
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
}

} // namespace codec
