// SPDX-License-Identifier: MIT
// Small helpers of the pixel routines' vector builds (SSE2 intrinsics; the
// AVX2 builds compile the same code for AVX2 processors).
#pragma once

#include <cstdint>

#include "codec/common/cpu_features.h"

#if QK_HAVE_VECTOR_BUILDS
#include <emmintrin.h>

namespace codec::lanes {

using V = __m128i;

// (first, second) in every 32-bit lane: the multipliers of _mm_madd_epi16
// for lanes that interleave two inputs.
[[gnu::always_inline]] inline V pairOf(int32_t first, int32_t second) {
  return _mm_set1_epi32(int32_t(uint32_t(uint16_t(first)) | uint32_t(uint16_t(second)) << 16));
}

// True when every bit of v is 0.
[[gnu::always_inline]] inline bool allZero(V v) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF;
}

} // namespace codec::lanes
#endif
