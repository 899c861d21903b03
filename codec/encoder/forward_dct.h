// SPDX-License-Identifier: MIT
// The forward DCT's constants and quantizer rounding (T.81 A.3.3, A.3.4),
// shared by the portable transform (forward_dct.cpp) and its vector builds
// (forward_dct_vector.cpp), which must give the same coefficients.
#pragma once

#include <array>
#include <cstdint>

#include "codec/encoder/pixel_encoder.h"
#include "codec/pixels/idct_kernels.h"

namespace codec::fdct {

using idct::Acc;
constexpr int kPass1Shift = idct::kPass1Shift; // row pass result keeps kPass1Bits fraction bits
constexpr Acc kPass1Round = idct::kPass1Round;
constexpr int kFinalShift = idct::kFinalShift; // constants twice, the extra bits and the 1/8

// K(x, k) * 2^13 for all eight x (the inverse DCT's kernel constants).
constexpr auto kBasis = [] {
  std::array<std::array<int32_t, kDctSize>, kDctSize> table{};
  for (int x = 0; x < kDctSize; ++x)
    for (int k = 0; k < kDctSize; ++k)
      table[x][k] = k == 0 ? int32_t{idct::kOne} : idct::kernelConstant(kDctSize, x, k);
  return table;
}();

// Rounds a / b to the nearest integer, halves away from zero (b > 0).
inline Acc roundedQuotient(Acc a, Acc b) { return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b); }

// The forward DCT and quantization of one 8x8 block (ForwardDct::transform).
using Transform = void (*)(CompressSession* session, const ComponentInfo* component, const Sample* samples,
                           size_t stride, Coef* block);

// The best vector build of the transform for this processor (vectorBuild()),
// or null where only the portable one runs.
Transform findVectorTransform();

} // namespace codec::fdct
