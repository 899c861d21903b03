// SPDX-License-Identifier: MIT
// RGB to YCbCr conversion of the pixel encoder: the split form of its tables
// that the vector builds compute (color_converter_vector.cpp).
#pragma once

#include <cstdint>

#include "codec/common/types.h"

namespace codec::rgbycc {

constexpr int kScaleBits = 16;                                          // fraction bits of the table entries
constexpr int32_t kHalf = int32_t{1} << (kScaleBits - 1);               // rounds a scaled sum
constexpr int32_t kChromaOffset = int32_t{kCenterSample} << kScaleBits; // centres Cb and Cr
constexpr int kFractionBits = 15;                                       // fraction bits of a correction
constexpr int32_t kFractionHalf = int32_t{1} << (kFractionBits - 1);    // rounds a correction

// Every table entry t(v) = round(w v 2^16), v = 0..255, as
//   t(v) = (wraps * 2^16 + whole) v + ((fraction v + 2^14) >> 15),
// the first term the weight rounded to an integer, the second a correction
// below 129 in magnitude; all three multipliers fit 16-bit lanes. Used only
// when the form was checked against every entry.
struct SplitWeights {
  int16_t whole[3][3];    // [output][input] the rounded weight's low part
  int16_t wraps[3][3];    // its multiples of 2^16 (0 or 1)
  int16_t fraction[3][3]; // (weight - rounded weight) 2^15, rounded
  int32_t bias[3];        // rounding (and centring) of each output's sum
};

// Converts the first pixels of a row as the tables would, and gives how many
// were done (a multiple of the vector width; the caller does the rest).
using VectorRow = uint32_t (*)(const SplitWeights& weights, const Sample* input, SampleRow* output, uint32_t width);

// The best vector build for this processor, or null.
VectorRow findVectorRow();

} // namespace codec::rgbycc
