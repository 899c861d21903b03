// SPDX-License-Identifier: MIT
// Vector builds of RGB to YCbCr conversion (SSE2; the same code built for
// AVX2 processors), 8 pixels at a time, equal to the table conversion: the
// tables' entries in the split form of color_converter.h, each product in
// 16-bit lanes with 32-bit sums (_mm_madd_epi16):
//   sum = whole(R) r + whole(G) g + whole(B) b + corrections + bias,
//   out = clamp((sum >> 16) + wraps(R) r + wraps(G) g + wraps(B) b),
// which is the tables' (t(r) + t(g) + t(b) + bias) >> 16, since the wraps
// add whole multiples of 2^16.
#include "codec/encoder/color_converter.h"
#include "codec/pixels/vector_lanes.h"

namespace codec::rgbycc {

#if QK_HAVE_VECTOR_BUILDS
namespace {

using lanes::pairOf;
using lanes::V;
constexpr uint32_t kPixels = 8;   // pixels per step
constexpr int kBytesPerPixel = 3; // R, G, B

// The constant vectors of one output plane.
struct PlaneConstants {
  V wholeRg;     // (whole(R), whole(G)) pairs
  V wholeB;      // (whole(B), 0) pairs
  V bias;        // the plane's bias in 32-bit lanes
  V fraction[3]; // (fraction, 2^14) pairs of R, G, B
  V wraps[3];    // wraps of R, G, B in 16-bit lanes
};

PlaneConstants constantsOf(const SplitWeights& w, int c) {
  PlaneConstants k;
  k.wholeRg = pairOf(w.whole[c][0], w.whole[c][1]);
  k.wholeB = pairOf(w.whole[c][2], 0);
  k.bias = _mm_set1_epi32(w.bias[c]);
  for (int i = 0; i < 3; ++i) {
    k.fraction[i] = pairOf(w.fraction[c][i], kFractionHalf);
    k.wraps[i] = _mm_set1_epi16(w.wraps[c][i]);
  }
  return k;
}

// R, G and B of 4 pixels, each beside a 1 in its 32-bit lane (for madd).
struct Half {
  V rg; // (r, g) pairs
  V r1, g1, b1;
};

// 4 sums (t(r) + t(g) + t(b) + bias) >> 16, before the wraps.
[[gnu::always_inline]] inline V halfSums(const PlaneConstants& k, const Half& p) {
  const V whole = _mm_add_epi32(_mm_madd_epi16(p.rg, k.wholeRg), _mm_madd_epi16(p.b1, k.wholeB));
  const V r = _mm_srai_epi32(_mm_madd_epi16(p.r1, k.fraction[0]), kFractionBits);
  const V g = _mm_srai_epi32(_mm_madd_epi16(p.g1, k.fraction[1]), kFractionBits);
  const V b = _mm_srai_epi32(_mm_madd_epi16(p.b1, k.fraction[2]), kFractionBits);
  return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(whole, k.bias), _mm_add_epi32(_mm_add_epi32(r, g), b)), kScaleBits);
}

// One plane's 8 samples, clamped to bytes in the low half.
[[gnu::always_inline]] inline V planeSamples(const PlaneConstants& k, const Half* halves, const V* in) {
  V out = _mm_packs_epi32(halfSums(k, halves[0]), halfSums(k, halves[1]));
  out = _mm_add_epi16(out, _mm_mullo_epi16(in[0], k.wraps[0]));
  out = _mm_add_epi16(out, _mm_mullo_epi16(in[1], k.wraps[1]));
  out = _mm_add_epi16(out, _mm_mullo_epi16(in[2], k.wraps[2]));
  return _mm_packus_epi16(out, out);
}

[[gnu::always_inline]] inline uint32_t rowBody(const SplitWeights& w, const Sample* input, SampleRow* output,
                                               uint32_t width) {
  const PlaneConstants y = constantsOf(w, 0), cb = constantsOf(w, 1), cr = constantsOf(w, 2);
  const V ones = _mm_set1_epi16(1);
  uint32_t x = 0;
  for (; x + kPixels <= width; x += kPixels, input += kPixels * kBytesPerPixel) {
    V in[3]; // R, G and B apart, built lane by lane (no store to reload)
    for (int i = 0; i < 3; ++i) {
      const Sample* p = input + i;
      in[i] = _mm_set_epi16(p[21], p[18], p[15], p[12], p[9], p[6], p[3], p[0]);
    }
    const Half halves[2] = {{_mm_unpacklo_epi16(in[0], in[1]), _mm_unpacklo_epi16(in[0], ones),
                             _mm_unpacklo_epi16(in[1], ones), _mm_unpacklo_epi16(in[2], ones)},
                            {_mm_unpackhi_epi16(in[0], in[1]), _mm_unpackhi_epi16(in[0], ones),
                             _mm_unpackhi_epi16(in[1], ones), _mm_unpackhi_epi16(in[2], ones)}};
    _mm_storel_epi64(reinterpret_cast<V*>(output[0] + x), planeSamples(y, halves, in));
    _mm_storel_epi64(reinterpret_cast<V*>(output[1] + x), planeSamples(cb, halves, in));
    _mm_storel_epi64(reinterpret_cast<V*>(output[2] + x), planeSamples(cr, halves, in));
  }
  return x;
}

uint32_t sse2Row(const SplitWeights& w, const Sample* input, SampleRow* output, uint32_t width) {
  return rowBody(w, input, output, width);
}

// The same code with AVX2's three-operand encodings.
QK_AVX2_BUILD uint32_t avx2Row(const SplitWeights& w, const Sample* input, SampleRow* output, uint32_t width) {
  return rowBody(w, input, output, width);
}

} // namespace
#endif

VectorRow findVectorRow() {
#if QK_HAVE_VECTOR_BUILDS
  switch (vectorBuild()) {
    case VectorBuild::Avx2: return avx2Row;
    case VectorBuild::Sse2: return sse2Row;
    case VectorBuild::Portable: break;
  }
#endif
  return nullptr;
}

} // namespace codec::rgbycc
