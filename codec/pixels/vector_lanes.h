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

// In 8 vectors of 8 lanes, rows become columns.
[[gnu::always_inline]] inline void transpose(V* a) {
  const V b0 = _mm_unpacklo_epi16(a[0], a[1]), b1 = _mm_unpackhi_epi16(a[0], a[1]);
  const V b2 = _mm_unpacklo_epi16(a[2], a[3]), b3 = _mm_unpackhi_epi16(a[2], a[3]);
  const V b4 = _mm_unpacklo_epi16(a[4], a[5]), b5 = _mm_unpackhi_epi16(a[4], a[5]);
  const V b6 = _mm_unpacklo_epi16(a[6], a[7]), b7 = _mm_unpackhi_epi16(a[6], a[7]);
  const V c0 = _mm_unpacklo_epi32(b0, b2), c1 = _mm_unpackhi_epi32(b0, b2);
  const V c2 = _mm_unpacklo_epi32(b1, b3), c3 = _mm_unpackhi_epi32(b1, b3);
  const V c4 = _mm_unpacklo_epi32(b4, b6), c5 = _mm_unpackhi_epi32(b4, b6);
  const V c6 = _mm_unpacklo_epi32(b5, b7), c7 = _mm_unpackhi_epi32(b5, b7);
  a[0] = _mm_unpacklo_epi64(c0, c4), a[1] = _mm_unpackhi_epi64(c0, c4);
  a[2] = _mm_unpacklo_epi64(c1, c5), a[3] = _mm_unpackhi_epi64(c1, c5);
  a[4] = _mm_unpacklo_epi64(c2, c6), a[5] = _mm_unpackhi_epi64(c2, c6);
  a[6] = _mm_unpacklo_epi64(c3, c7), a[7] = _mm_unpackhi_epi64(c3, c7);
}

} // namespace codec::lanes
#endif
