// SPDX-License-Identifier: MIT
// Vector builds of the forward DCT and quantization (SSE2; the same code
// built for AVX2 processors), equal to the portable transform for every block:
// - both passes multiply 16-bit lanes by the 16-bit constants of kBasis with
//   exact 32-bit sums (_mm_madd_epi16), using the kernel's symmetry
//   K(7 - x, k) = (-1)^k K(x, k) on sums and differences of mirrored inputs;
// - samples minus 128 and their mirrored sums fit 16 bits, so do the row
//   pass's results (at most 128 * 8 * 11585 / 2^11 < 5800) and their sums,
//   and the column pass's sums stay below 2^30;
// - the quantizer's rounded quotient is taken in double precision, which is
//   exact here: numerator and divisor are integers below 2^53, so the
//   correctly rounded quotient never reaches the next integer.
#include "codec/encoder/forward_dct.h"
#include "codec/pixels/vector_lanes.h"

namespace codec::fdct {

#if QK_HAVE_VECTOR_BUILDS
namespace {

using lanes::V;
using D = __m128d;

constexpr int kHalf = kDctSize / 2;                             // mirrored pairs of a kernel's inputs
constexpr double kDivisorScale = double(Acc{1} << kFinalShift); // the divisor is the step times this

constexpr bool basisIsSymmetric() {
  for (int x = 0; x < kDctSize; ++x)
    for (int k = 0; k < kDctSize; ++k)
      if (kBasis[kDctSize - 1 - x][k] != (k % 2 == 0 ? 1 : -1) * kBasis[x][k]) return false;
  return true;
}
static_assert(basisIsSymmetric());
static_assert(kBasis[0][1] < (1 << 15) && kBasis[0][0] < (1 << 15));

// The pair (K(x, k), K(x + 1, k)) in every 32-bit lane, for _mm_madd_epi16.
[[gnu::always_inline]] inline V pairOf(int x, int k) { return lanes::pairOf(kBasis[x][k], kBasis[x + 1][k]); }

// out(k) = sum over x of in[x] K(x, k) + bias for k = 0..7, in 8 lanes:
// calls emit(k, low, high) with the 32-bit sums of lanes 0..3 and 4..7.
template <class Emit>
[[gnu::always_inline]] inline void kernelLanes(const V* in, V bias, Emit&& emit) {
  V sum[kHalf], difference[kHalf]; // in[x] + in[7 - x] and in[x] - in[7 - x]
  for (int x = 0; x < kHalf; ++x) {
    sum[x] = _mm_add_epi16(in[x], in[kDctSize - 1 - x]);
    difference[x] = _mm_sub_epi16(in[x], in[kDctSize - 1 - x]);
  }
  // Inputs x and x + 1 interleaved, lanes 0..3 and 4..7.
  const V s01[2] = {_mm_unpacklo_epi16(sum[0], sum[1]), _mm_unpackhi_epi16(sum[0], sum[1])};
  const V s23[2] = {_mm_unpacklo_epi16(sum[2], sum[3]), _mm_unpackhi_epi16(sum[2], sum[3])};
  const V d01[2] = {_mm_unpacklo_epi16(difference[0], difference[1]), _mm_unpackhi_epi16(difference[0], difference[1])};
  const V d23[2] = {_mm_unpacklo_epi16(difference[2], difference[3]), _mm_unpackhi_epi16(difference[2], difference[3])};
  for (int k = 0; k < kDctSize; ++k) {
    const V* p01 = k % 2 == 0 ? s01 : d01;
    const V* p23 = k % 2 == 0 ? s23 : d23;
    const V c01 = pairOf(0, k), c23 = pairOf(2, k);
    V out[2];
    for (int h = 0; h < 2; ++h)
      out[h] = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(p01[h], c01), _mm_madd_epi16(p23[h], c23)), bias);
    emit(k, out[0], out[1]);
  }
}

// Two lanes of roundedQuotient(a, step << kFinalShift): a in the low two
// 32-bit lanes of `sums`, the steps likewise; the quotients in the low two.
[[gnu::always_inline]] inline V quotients(V sums, V steps) {
  const D signBit = _mm_set1_pd(-0.0);
  const D a = _mm_cvtepi32_pd(sums);
  const D divisor = _mm_mul_pd(_mm_cvtepi32_pd(steps), _mm_set1_pd(kDivisorScale));
  const D numerator = _mm_add_pd(_mm_andnot_pd(signBit, a), _mm_mul_pd(divisor, _mm_set1_pd(0.5)));
  return _mm_cvttpd_epi32(_mm_div_pd(numerator, divisor));
}

// Four lanes of rounded quotients, signed as the sums.
[[gnu::always_inline]] inline V quantize(V sums, V steps) {
  const V low = quotients(sums, steps);
  const V high =
      quotients(_mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)), _mm_shuffle_epi32(steps, _MM_SHUFFLE(1, 0, 3, 2)));
  const V magnitude = _mm_unpacklo_epi64(low, high);
  const V sign = _mm_srai_epi32(sums, 31);
  return _mm_sub_epi32(_mm_xor_si128(magnitude, sign), sign);
}

[[gnu::always_inline]] inline void transformBody(CompressSession* session, const ComponentInfo* component,
                                                 const Sample* samples, size_t stride, Coef* block) {
  const uint16_t* steps = session->quantTables[component->quantTableNo]->quantValues;
  const V zero = _mm_setzero_si128();
  const V center = _mm_set1_epi16(kCenterSample);
  V rows[kDctSize]; // rows[y]: samples of row y minus the centre, lane x
  for (int y = 0; y < kDctSize; ++y) {
    const V bytes = _mm_loadl_epi64(reinterpret_cast<const V*>(samples + size_t(y) * stride));
    rows[y] = _mm_sub_epi16(_mm_unpacklo_epi8(bytes, zero), center);
  }
  lanes::transpose(rows); // rows[x]: sample x of rows 0..7, lane y
  V work[kDctSize];       // row pass: work[u] holds (u, y) in lane y
  kernelLanes(rows, _mm_set1_epi32(int32_t(kPass1Round)), [&](int u, V low, V high) {
    work[u] = _mm_packs_epi32(_mm_srai_epi32(low, kPass1Shift), _mm_srai_epi32(high, kPass1Shift));
  });
  lanes::transpose(work); // work[y]: row y of the row pass, lane u
  kernelLanes(work, zero, [&](int v, V low, V high) {
    const V stepRow = _mm_loadu_si128(reinterpret_cast<const V*>(steps + v * kDctSize));
    const V q = _mm_packs_epi32(quantize(low, _mm_unpacklo_epi16(stepRow, zero)),
                                quantize(high, _mm_unpackhi_epi16(stepRow, zero)));
    _mm_storeu_si128(reinterpret_cast<V*>(block + v * kDctSize), q);
  });
}

void sse2Transform(CompressSession* s, const ComponentInfo* c, const Sample* samples, size_t stride, Coef* block) {
  transformBody(s, c, samples, stride, block);
}

// The same code with AVX2's three-operand encodings.
QK_AVX2_BUILD void avx2Transform(CompressSession* s, const ComponentInfo* c, const Sample* samples, size_t stride,
                                 Coef* block) {
  transformBody(s, c, samples, stride, block);
}

} // namespace
#endif

Transform findVectorTransform() {
#if QK_HAVE_VECTOR_BUILDS
  switch (vectorBuild()) {
    case VectorBuild::Avx2: return avx2Transform;
    case VectorBuild::Sse2: return sse2Transform;
    case VectorBuild::Portable: break;
  }
#endif
  return nullptr;
}

} // namespace codec::fdct
