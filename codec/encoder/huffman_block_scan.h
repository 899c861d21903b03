// SPDX-License-Identifier: MIT
// Finding the non-zero AC coefficients of a block in zig-zag order without
// reordering the block: a mask of non-zero coefficients in natural order,
// one byte per row, is mapped row by row through a table to zig-zag positions.
#pragma once

#include <cstdint>

#include "codec/encoder/huffman_encoder_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codec::huffenc {

// Bit (row * 8 + column) set for every non-zero coefficient of the block.
inline uint64_t naturalNonZeroMask(const Coef* block) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  uint64_t zeroMask = 0;
#pragma GCC unroll 4
  for (int row = 0; row < kDctSize; row += 2) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + row * kDctSize));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + (row + 1) * kDctSize));
    const __m128i isZero = _mm_packs_epi16(_mm_cmpeq_epi16(first, zero), _mm_cmpeq_epi16(second, zero));
    zeroMask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(isZero))) << (row * kDctSize);
  }
  return ~zeroMask;
#else
  uint64_t mask = 0;
  for (int k = 0; k < kDctSize2; ++k) mask |= static_cast<uint64_t>(block[k] != 0) << k;
  return mask;
#endif
}

// Fills `masks` (made from the image pool when null) for the session's
// naturalOrder and limSe: zig-zag positions 1..limSe.
void makeZigzagMasks(CompressSession* session, ZigzagMaskTable*& masks);

// Bit k set for every non-zero coefficient at zig-zag position 1..limSe.
inline uint64_t zigzagNonZeroMask(const ZigzagMaskTable& masks, const Coef* block) {
  const uint64_t natural = naturalNonZeroMask(block);
  uint64_t zigzag = 0;
#pragma GCC unroll 8
  for (int row = 0; row < kDctSize; ++row) zigzag |= masks[row][(natural >> (row * kDctSize)) & 0xFF];
  return zigzag;
}

} // namespace codec::huffenc
