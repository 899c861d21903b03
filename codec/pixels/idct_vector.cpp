// SPDX-License-Identifier: MIT
// Vector builds of the inverse-DCT members that ordinary files use: 8x8;
// 16x16, 16x8 and 8x16, which enlarge subsampled chroma (T.81 A.3.3); and
// 4x4, 8x4 and 4x8, which reduced-size decodes use (their 2x2 and 1x1
// members are a few additions a block and gain nothing from vectors). Each
// multiplies by the kernel matrices of idct_kernels.h in 16-bit lanes with
// 32-bit sums (SSE2; the same code built for AVX2 processors), and gives the
// accurate member's samples for every block:
// - a dequantized coefficient must fit 16 bits and the column pass must give
//   work values that fit 16 bits; a block where either fails goes to the
//   accurate member instead (no real image has one);
// - within those bounds the column pass cannot overflow, and the row pass
//   needs only the low 32 bits of its sums, since the sample is bits 18..27.
#include <algorithm>
#include <cstring>

#include "codec/pixels/idct_members.h"
#include "codec/pixels/vector_lanes.h"

namespace codec {

#if QK_HAVE_VECTOR_BUILDS
namespace {

using lanes::allZero;
using lanes::transpose;
using lanes::V;
constexpr int kLanes = 8;                                                // 16-bit lanes of a vector: one block row
constexpr int kNarrowBias = 1 << 15;                                     // moves a 16-bit range to 0..65535
constexpr int32_t kRowPassBias = int32_t(idct::kPass2Bias * idct::kOne); // centre and rounding, scaled

// Largest sum of magnitudes of one matrix row: with 16-bit inputs the exact
// column-pass sum stays far enough from 2^32 that its low 32 bits identify it.
template <int N>
constexpr int64_t largestRowSum() {
  int64_t largest = 0;
  for (const auto& row : idct::kKernelMatrix<N>) {
    int64_t sum = 0;
    for (int32_t m : row) sum += m < 0 ? -m : m;
    largest = sum > largest ? sum : largest;
  }
  return largest;
}
static_assert((int64_t{1} << 15) * largestRowSum<16>() + idct::kPass1Round < (int64_t{1} << 32) - (int64_t{1} << 26));
static_assert((int64_t{1} << 15) * largestRowSum<8>() + idct::kPass1Round < (int64_t{1} << 32) - (int64_t{1} << 26));
static_assert((int64_t{1} << 15) * largestRowSum<4>() + idct::kPass1Round < (int64_t{1} << 32) - (int64_t{1} << 26));
static_assert(idct::kKernelMatrix<8>[0][1] < (1 << 15) && idct::kKernelMatrix<16>[0][1] < (1 << 15) &&
              idct::kKernelMatrix<4>[0][1] < (1 << 15));

// Vectors a pass of n outputs fills: whole groups of 8 lanes.
constexpr int groupedSize(int n) { return n < kLanes ? kLanes : n; }

// The pair (M[x][k], M[x][k + 2]) in every 32-bit lane, for _mm_madd_epi16.
template <int N>
[[gnu::always_inline]] inline V pairOf(int x, int k) {
  return lanes::pairOf(idct::kKernelMatrix<N>[x][k], idct::kKernelMatrix<N>[x][k + 2]);
}

// One N-point kernel on 8 lanes of 8 inputs in[0..7]: calls emit(x, low, high)
// for x = 0..N-1 with the 32-bit sums of lanes 0..3 and 4..7, bias included.
template <int N, class Emit>
[[gnu::always_inline]] inline void kernelLanes(const V* in, V bias, Emit&& emit) {
  const V p02[2] = {_mm_unpacklo_epi16(in[0], in[2]), _mm_unpackhi_epi16(in[0], in[2])};
  const V p46[2] = {_mm_unpacklo_epi16(in[4], in[6]), _mm_unpackhi_epi16(in[4], in[6])};
  const V p13[2] = {_mm_unpacklo_epi16(in[1], in[3]), _mm_unpackhi_epi16(in[1], in[3])};
  const V p57[2] = {_mm_unpacklo_epi16(in[5], in[7]), _mm_unpackhi_epi16(in[5], in[7])};
  for (int x = 0; x < N / 2; ++x) {
    const V c02 = pairOf<N>(x, 0), c46 = pairOf<N>(x, 4), c13 = pairOf<N>(x, 1), c57 = pairOf<N>(x, 5);
    V sum[2], difference[2];
    for (int h = 0; h < 2; ++h) {
      const V even = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(p02[h], c02), _mm_madd_epi16(p46[h], c46)), bias);
      const V odd = _mm_add_epi32(_mm_madd_epi16(p13[h], c13), _mm_madd_epi16(p57[h], c57));
      sum[h] = _mm_add_epi32(even, odd);        // output x
      difference[h] = _mm_sub_epi32(even, odd); // output N - 1 - x
    }
    emit(x, sum[0], sum[1]);
    emit(N - 1 - x, difference[0], difference[1]);
  }
}

// Column pass: H work rows of 8 columns; false when a work value leaves 16 bits.
template <int H>
[[gnu::always_inline]] inline bool columnPass(const V* rows, V* work) {
  V spread = _mm_setzero_si128(); // OR of the work values moved to 0..65535: high bits set if one is out
  const V narrowBias = _mm_set1_epi32(kNarrowBias);
  kernelLanes<H>(rows, _mm_set1_epi32(int32_t(idct::kPass1Round)), [&](int y, V low, V high) {
    low = _mm_srai_epi32(low, idct::kPass1Shift);
    high = _mm_srai_epi32(high, idct::kPass1Shift);
    spread = _mm_or_si128(spread, _mm_or_si128(_mm_add_epi32(low, narrowBias), _mm_add_epi32(high, narrowBias)));
    work[y] = _mm_packs_epi32(low, high);
  });
  return allZero(_mm_srli_epi32(spread, 16));
}

// Row pass for 8 work rows (the first `rows` of them written): W samples per
// row through the range limit, i.e. clamp(((v >> 18) & 1023) - 384, 0, 255)
// as the range-limit table gives it.
template <int W, int rows>
[[gnu::always_inline]] inline void rowPass(V* work, SampleRows outputRows, uint32_t outputColumn) {
  transpose(work);                // work[k] = input k of the 8 rows
  V columns[groupedSize(W)] = {}; // columns[x] = sample x of the 8 rows, 16-bit
  const V mask = _mm_set1_epi32(idct::kRangeMask);
  const V offset = _mm_set1_epi32(idct::kRangeBaseOffset);
  kernelLanes<W>(work, _mm_set1_epi32(kRowPassBias), [&](int x, V low, V high) {
    low = _mm_sub_epi32(_mm_and_si128(_mm_srai_epi32(low, idct::kFinalShift), mask), offset);
    high = _mm_sub_epi32(_mm_and_si128(_mm_srai_epi32(high, idct::kFinalShift), mask), offset);
    columns[x] = _mm_packs_epi32(low, high);
  });
  for (int half = 0; half < W; half += kLanes) transpose(columns + half); // back to rows
  for (int y = 0; y < rows; ++y) {
    Sample* out = outputRows[y] + outputColumn;
    if constexpr (W == 16) {
      _mm_storeu_si128(reinterpret_cast<V*>(out), _mm_packus_epi16(columns[y], columns[kLanes + y]));
    } else if constexpr (W == 8) {
      _mm_storel_epi64(reinterpret_cast<V*>(out), _mm_packus_epi16(columns[y], columns[y]));
    } else {
      const int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(columns[y], columns[y]));
      std::memcpy(out, &four, sizeof four);
    }
  }
}

// Dequantizes the first rowCount block rows into 16-bit lanes; false when a
// product leaves 16 bits.
template <int rowCount>
[[gnu::always_inline]] inline bool dequantize(const Coef* block, const int16_t* multipliers, V* rows) {
  V lost = _mm_setzero_si128(); // high halves that are not the sign of the low half
  for (int v = 0; v < rowCount; ++v) {
    const V c = _mm_loadu_si128(reinterpret_cast<const V*>(block + v * kDctSize));
    const V q = _mm_loadu_si128(reinterpret_cast<const V*>(multipliers + v * kDctSize));
    rows[v] = _mm_mullo_epi16(c, q);
    lost = _mm_or_si128(lost, _mm_xor_si128(_mm_mulhi_epi16(c, q), _mm_srai_epi16(rows[v], 15)));
  }
  return allZero(lost);
}

// Clears the coefficients a reduced member does not read: those beyond the
// first `columns` of a row and the rows beyond the first `rowCount`.
template <int columns, int rowCount>
[[gnu::always_inline]] inline void keepInputs(V* rows) {
  if constexpr (columns < kLanes) {
    const V keep = _mm_srli_si128(_mm_set1_epi8(-1), 2 * (kLanes - columns));
    for (int v = 0; v < rowCount; ++v) rows[v] = _mm_and_si128(rows[v], keep);
  }
  for (int v = rowCount; v < kDctSize; ++v) rows[v] = _mm_setzero_si128();
}

// True when only the DC coefficient is non-zero.
[[gnu::always_inline]] inline bool onlyDc(const V* rows) {
  V ac = _mm_andnot_si128(_mm_cvtsi32_si128(0xFFFF), rows[0]);
  for (int v = 1; v < kDctSize; ++v) ac = _mm_or_si128(ac, rows[v]);
  return allZero(ac);
}

// The 4x4 member in 4 lanes of 32 bits: the two passes of kernelLanes<4> on
// the 16 inputs alone, each 4x4 transposition done by unpacking. False when
// a work value leaves 16 bits (nothing is written then).
[[gnu::always_inline]] inline bool block4x4(const V* rows, SampleRows outputRows, uint32_t outputColumn) {
  const V rounding = _mm_set1_epi32(int32_t(idct::kPass1Round));
  const V p02 = _mm_unpacklo_epi16(rows[0], rows[2]); // (F(u, 0), F(u, 2)) in lane u
  const V p13 = _mm_unpacklo_epi16(rows[1], rows[3]); // (F(u, 1), F(u, 3)) in lane u
  V work[4];                                          // work[y]: row y of the work array, lane u
  for (int y = 0; y < 2; ++y) {
    const V even = _mm_add_epi32(_mm_madd_epi16(p02, pairOf<4>(y, 0)), rounding);
    const V odd = _mm_madd_epi16(p13, pairOf<4>(y, 1));
    work[y] = _mm_srai_epi32(_mm_add_epi32(even, odd), idct::kPass1Shift);
    work[3 - y] = _mm_srai_epi32(_mm_sub_epi32(even, odd), idct::kPass1Shift);
  }
  const V w01 = _mm_packs_epi32(work[0], work[1]), w23 = _mm_packs_epi32(work[2], work[3]);
  // A value that saturated differs from its 32-bit source.
  const V back = _mm_or_si128(_mm_or_si128(_mm_xor_si128(_mm_srai_epi32(_mm_unpacklo_epi16(w01, w01), 16), work[0]),
                                           _mm_xor_si128(_mm_srai_epi32(_mm_unpackhi_epi16(w01, w01), 16), work[1])),
                              _mm_or_si128(_mm_xor_si128(_mm_srai_epi32(_mm_unpacklo_epi16(w23, w23), 16), work[2]),
                                           _mm_xor_si128(_mm_srai_epi32(_mm_unpackhi_epi16(w23, w23), 16), work[3])));
  if (!allZero(back)) return false;
  // (w(y, 0), w(y, 2)) and (w(y, 1), w(y, 3)) in lane y.
  constexpr int kEvenOdd16 = _MM_SHUFFLE(3, 1, 2, 0); // 16-bit order 0 2 1 3 in each half
  constexpr int kEvenOdd32 = _MM_SHUFFLE(3, 1, 2, 0); // 32-bit order 0 2 1 3
  const V a = _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_shufflelo_epi16(w01, kEvenOdd16), kEvenOdd16), kEvenOdd32);
  const V b = _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_shufflelo_epi16(w23, kEvenOdd16), kEvenOdd16), kEvenOdd32);
  const V q02 = _mm_unpacklo_epi64(a, b), q13 = _mm_unpackhi_epi64(a, b);
  const V bias = _mm_set1_epi32(kRowPassBias);
  const V mask = _mm_set1_epi32(idct::kRangeMask);
  const V offset = _mm_set1_epi32(idct::kRangeBaseOffset);
  const auto limited = [&](V v) {
    return _mm_sub_epi32(_mm_and_si128(_mm_srai_epi32(v, idct::kFinalShift), mask), offset);
  };
  V columns[4]; // columns[x]: sample x of rows 0..3 before clamping
  for (int x = 0; x < 2; ++x) {
    const V even = _mm_add_epi32(_mm_madd_epi16(q02, pairOf<4>(x, 0)), bias);
    const V odd = _mm_madd_epi16(q13, pairOf<4>(x, 1));
    columns[x] = limited(_mm_add_epi32(even, odd));
    columns[3 - x] = limited(_mm_sub_epi32(even, odd));
  }
  const V t0 = _mm_unpacklo_epi32(columns[0], columns[1]), t1 = _mm_unpacklo_epi32(columns[2], columns[3]);
  const V t2 = _mm_unpackhi_epi32(columns[0], columns[1]), t3 = _mm_unpackhi_epi32(columns[2], columns[3]);
  const V r01 = _mm_packs_epi32(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1));
  const V r23 = _mm_packs_epi32(_mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3));
  V samples = _mm_packus_epi16(r01, r23); // rows 0..3, 4 bytes each
  for (int y = 0; y < 4; ++y, samples = _mm_srli_si128(samples, 4)) {
    const int32_t four = _mm_cvtsi128_si32(samples);
    std::memcpy(outputRows[y] + outputColumn, &four, sizeof four);
  }
  return true;
}

// The flat block of a DC-only input, computed as both passes would.
template <int W, int H>
[[gnu::always_inline]] inline void flatBlock(int32_t dc, SampleRows outputRows, uint32_t outputColumn) {
  const idct::Acc work = (idct::Acc{dc} * idct::kOne + idct::kPass1Round) >> idct::kPass1Shift;
  const idct::Acc index = ((work + idct::kPass2Bias) * idct::kOne >> idct::kFinalShift) & idct::kRangeMask;
  const idct::Acc sample = std::clamp<idct::Acc>(index - idct::kRangeBaseOffset, 0, kMaxSampleValue);
  for (int y = 0; y < H; ++y) std::memset(outputRows[y] + outputColumn, int(sample), W);
}

template <int W, int H>
[[gnu::always_inline]] inline void vectorMemberBody(DecompressSession* session, ComponentInfo* component,
                                                    const Coef* block, SampleRows outputRows, uint32_t outputColumn) {
  const auto* table = static_cast<const DctMultipliers*>(component->dctTable);
  V rows[kDctSize];
  if (table->narrowExact && dequantize<idct::inputsOf(H)>(block, table->narrow, rows)) {
    keepInputs<idct::inputsOf(W), idct::inputsOf(H)>(rows);
    if (onlyDc(rows)) {
      flatBlock<W, H>(int16_t(_mm_cvtsi128_si32(rows[0])), outputRows, outputColumn);
      return;
    }
    if constexpr (W == 4 && H == 4) {
      if (block4x4(rows, outputRows, outputColumn)) return;
      accurateMember<W, H>(session, component, block, outputRows, outputColumn);
      return;
    }
    V work[groupedSize(H)] = {};
    if (columnPass<H>(rows, work)) {
      constexpr int rowsOfGroup = H < kLanes ? H : kLanes;
      for (int group = 0; group < H; group += kLanes)
        rowPass<W, rowsOfGroup>(work + group, outputRows + group, outputColumn);
      return;
    }
  }
  accurateMember<W, H>(session, component, block, outputRows, outputColumn);
}

template <int W, int H>
void sse2Member(DecompressSession* s, ComponentInfo* c, const Coef* b, SampleRows rows, uint32_t column) {
  vectorMemberBody<W, H>(s, c, b, rows, column);
}

// The same code with AVX2's three-operand encodings.
template <int W, int H>
QK_AVX2_BUILD void avx2Member(DecompressSession* s, ComponentInfo* c, const Coef* b, SampleRows rows, uint32_t column) {
  vectorMemberBody<W, H>(s, c, b, rows, column);
}

template <int W, int H>
InverseTransform memberFor(VectorBuild build) {
  return build == VectorBuild::Avx2 ? avx2Member<W, H> : sse2Member<W, H>;
}

} // namespace
#endif

InverseTransform findVectorInverseTransform(int width, int height) {
#if QK_HAVE_VECTOR_BUILDS
  const VectorBuild build = vectorBuild();
  if (build == VectorBuild::Portable) return nullptr;
  if (width == 8 && height == 8) return memberFor<8, 8>(build);
  if (width == 16 && height == 16) return memberFor<16, 16>(build);
  if (width == 16 && height == 8) return memberFor<16, 8>(build);
  if (width == 8 && height == 16) return memberFor<8, 16>(build);
  if (width == 4 && height == 4) return memberFor<4, 4>(build);
  if (width == 8 && height == 4) return memberFor<8, 4>(build);
  if (width == 4 && height == 8) return memberFor<4, 8>(build);
#else
  (void)width;
  (void)height;
#endif
  return nullptr;
}

} // namespace codec
