// SPDX-License-Identifier: MIT
// Fixed-point kernels of the inverse-DCT family (T.81 A.3.3, scaled to
// output sizes 1..16). One description generates every N-point kernel:
//
//   g(x) = F(0) + sqrt(2) * sum_{k=1}^{K-1} F(k) * cos((2x + 1) k pi / 2N),  K = min(N, 8)
//
// with constants round(c * 2^13); the 8-point kernel uses the classic
// factorisation given in full below. Accumulation is 64-bit so that corrupt
// coefficients can never overflow; valid data gives the same results as a
// 32-bit implementation.
#pragma once

#include <array>
#include <cstdint>

#include "codec/common/types.h"

namespace codec::idct {

using Acc = int64_t;                                      // accumulator of every pass
constexpr int kConstBits = 13;                            // fraction bits of the constants
constexpr Acc kOne = Acc{1} << kConstBits;                // 1.0 in constant scale
constexpr int kPass1Bits = 2;                             // extra fraction bits of the work array
constexpr int kPass1Shift = kConstBits - kPass1Bits;      // 11
constexpr Acc kPass1Round = Acc{1} << (kPass1Shift - 1);  // 1024
constexpr int kFinalShift = kConstBits + kPass1Bits + 3;  // 18: also divides by 8
constexpr Acc kRangeCenter = 512;                         // centre of the 10-bit range-limit index
constexpr Acc kPass2Bias = kRangeCenter * 32 + 16;        // 16400: centre plus rounding half on work values
constexpr Acc kUnscaledBias = kRangeCenter * 8 + 4;       // 4100: centre plus rounding half on raw sums
constexpr int kUnscaledShift = 3;                         // divide raw sums by 8
constexpr int kScaledShift = kConstBits + kUnscaledShift; // 16: one multiplying pass without rounding
constexpr int kRangeMask = 1023;                          // 10-bit range-limit index
constexpr int kRangeBaseOffset = 384;                     // base = sampleRangeLimit - 384

// ---- constants, computed at compile time ----

constexpr double kPi = 3.14159265358979323846;
constexpr double kSqrt2 = 1.41421356237309504880;

// cos(a) for 0 <= a <= pi/2 by its Taylor series (converges to double precision).
constexpr double cosine(double a) {
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n < 24; ++n) {
    term *= -a * a / ((2.0 * n - 1.0) * (2.0 * n));
    sum += term;
  }
  return sum;
}

// round(c * 2^13), halves away from zero.
constexpr int32_t fixConstant(double c) {
  return c >= 0 ? int32_t(c * double(kOne) + 0.5) : -int32_t(-c * double(kOne) + 0.5);
}

// round(sqrt(2) * cos((2x + 1) k pi / 2N) * 2^13), reduced to an angle in [0, pi/2]
// first so that constants of equal magnitude round identically.
constexpr int32_t kernelConstant(int n, int x, int k) {
  int m = ((2 * x + 1) * k) % (4 * n); // angle m * pi / 2N in [0, 2 pi)
  if (m > 2 * n) m = 4 * n - m;        // cos(2 pi - a) = cos a
  int sign = 1;
  if (m > n) { // cos(pi - a) = -cos a
    m = 2 * n - m;
    sign = -1;
  }
  return sign * fixConstant(kSqrt2 * cosine(m * kPi / (2.0 * n)));
}

constexpr int inputsOf(int n) { return n < kDctSize ? n : kDctSize; }

template <int N>
constexpr auto kKernelTable = [] {
  std::array<std::array<int32_t, kDctSize>, (N + 1) / 2> table{};
  for (int x = 0; x < (N + 1) / 2; ++x)
    for (int k = 0; k < inputsOf(N); ++k) table[x][k] = kernelConstant(N, x, k);
  return table;
}();

// ---- one-dimensional kernels ----

// out[x] = in[0] * 2^13 + bias + sum_{k>=1} in[k] * C(N, x, k), x = 0..N-1.
// Even and odd terms are summed separately: g(N-1-x) = even(x) - odd(x).
template <int N>
constexpr void kernel(const Acc* in, Acc bias, Acc* out) {
  constexpr int inputs = inputsOf(N);
  const Acc dc = in[0] * kOne + bias;
  bool acZero = true;
  for (int k = 1; k < inputs; ++k) acZero = acZero && in[k] == 0;
  if (acZero) { // exact shortcut: every output is the DC term
    for (int x = 0; x < N; ++x) out[x] = dc;
    return;
  }
  for (int x = 0; x < (N + 1) / 2; ++x) {
    Acc even = dc;
    Acc odd = 0;
    for (int k = 2; k < inputs; k += 2) even += in[k] * kKernelTable<N>[x][k];
    for (int k = 1; k < inputs; k += 2) odd += in[k] * kKernelTable<N>[x][k];
    out[x] = even + odd;
    out[N - 1 - x] = even - odd; // odd is 0 at the middle of an odd N
  }
}

// The 8-point kernel in its factorised form (the accurate integer method).
template <>
constexpr void kernel<8>(const Acc* in, Acc bias, Acc* out) {
  const Acc dc = in[0] * kOne + bias;
  if ((in[1] | in[2] | in[3] | in[4] | in[5] | in[6] | in[7]) == 0) {
    for (int x = 0; x < 8; ++x) out[x] = dc;
    return;
  }
  // Even part.
  Acc z2 = dc;
  Acc z3 = in[4] * kOne;
  const Acc tmp0 = z2 + z3;
  const Acc tmp1 = z2 - z3;
  Acc z1 = (in[2] + in[6]) * 4433;     // 0.541196100
  const Acc tmp2 = z1 + in[2] * 6270;  // 0.765366865
  const Acc tmp3 = z1 - in[6] * 15137; // 1.847759065
  const Acc tmp10 = tmp0 + tmp2;
  const Acc tmp13 = tmp0 - tmp2;
  const Acc tmp11 = tmp1 + tmp3;
  const Acc tmp12 = tmp1 - tmp3;
  // Odd part.
  Acc t0 = in[7];
  Acc t1 = in[5];
  Acc t2 = in[3];
  Acc t3 = in[1];
  z2 = t0 + t2;
  z3 = t1 + t3;
  z1 = (z2 + z3) * 9633;     // 1.175875602
  z2 = z1 - z2 * 16069;      // 1.961570560
  z3 = z1 - z3 * 3196;       // 0.390180644
  z1 = -(t0 + t3) * 7373;    // 0.899976223
  t0 = t0 * 2446 + z1 + z2;  // 0.298631336
  t3 = t3 * 12299 + z1 + z3; // 1.501321110
  z1 = -(t1 + t2) * 20995;   // 2.562915447
  t1 = t1 * 16819 + z1 + z3; // 2.053119869
  t2 = t2 * 25172 + z1 + z2; // 3.072711026
  out[0] = tmp10 + t3;
  out[7] = tmp10 - t3;
  out[1] = tmp11 + t2;
  out[6] = tmp11 - t2;
  out[2] = tmp12 + t1;
  out[5] = tmp12 - t1;
  out[3] = tmp13 + t0;
  out[4] = tmp13 - t0;
}

// The kernel as a matrix: out[x] = in[0] * 2^13 + bias + sum_k in[k] * M[x][k].
// Every kernel, the factorised 8-point one included, is linear in its inputs,
// so M is found by feeding it unit vectors; vector builds multiply by it.
template <int N>
constexpr auto kKernelMatrix = [] {
  std::array<std::array<int32_t, kDctSize>, N> matrix{};
  for (int k = 0; k < inputsOf(N); ++k) {
    Acc in[kDctSize] = {};
    Acc out[N] = {};
    in[k] = 1;
    kernel<N>(in, 0, out);
    for (int x = 0; x < N; ++x) matrix[x][k] = int32_t(out[x]);
  }
  return matrix;
}();

// ---- two-dimensional members ----
// Each calls sink(y, v) once per output row, v[x] = round(g / 8) + 512 being
// the range-limit indexes before masking. F(u, v) = block[v * 8 + u] * multiplier[v * 8 + u].

// Class A: at least 3 points both ways; work array with 2 extra fraction bits.
template <int W, int H, class Sink>
inline void transformScaled(const Coef* block, const int32_t* mult, Sink&& sink) {
  constexpr int cols = inputsOf(W);
  constexpr int rows = inputsOf(H);
  Acc work[H * cols];
  for (int u = 0; u < cols; ++u) {
    Acc in[kDctSize];
    for (int v = 0; v < rows; ++v) in[v] = Acc{block[v * kDctSize + u]} * mult[v * kDctSize + u];
    Acc out[H];
    kernel<H>(in, kPass1Round, out);
    for (int y = 0; y < H; ++y) work[y * cols + u] = out[y] >> kPass1Shift;
  }
  for (int y = 0; y < H; ++y) {
    Acc out[W];
    kernel<W>(&work[y * cols], kPass2Bias * kOne, out);
    for (int x = 0; x < W; ++x) out[x] >>= kFinalShift;
    sink(y, out);
  }
}

// Class B, 4 x 2: two-point column sums, then a 4-point multiplying row pass.
template <class Sink>
inline void transform4x2(const Coef* block, const int32_t* mult, Sink&& sink) {
  Acc work[2][4];
  for (int u = 0; u < 4; ++u) {
    const Acc c0 = Acc{block[u]} * mult[u];
    const Acc c1 = Acc{block[kDctSize + u]} * mult[kDctSize + u];
    work[0][u] = c0 + c1;
    work[1][u] = c0 - c1;
  }
  for (int y = 0; y < 2; ++y) {
    Acc out[4];
    kernel<4>(work[y], kUnscaledBias * kOne, out);
    for (int x = 0; x < 4; ++x) out[x] >>= kScaledShift;
    sink(y, out);
  }
}

// Class B, 2 x 4: a 4-point multiplying column pass, then two-point row sums.
template <class Sink>
inline void transform2x4(const Coef* block, const int32_t* mult, Sink&& sink) {
  Acc work[4][2];
  for (int u = 0; u < 2; ++u) {
    Acc in[4];
    for (int v = 0; v < 4; ++v) in[v] = Acc{block[v * kDctSize + u]} * mult[v * kDctSize + u];
    Acc out[4];
    kernel<4>(in, 0, out);
    for (int y = 0; y < 4; ++y) work[y][u] = out[y];
  }
  for (int y = 0; y < 4; ++y) {
    const Acc base = work[y][0] + kUnscaledBias * kOne;
    const Acc out[2] = {(base + work[y][1]) >> kScaledShift, (base - work[y][1]) >> kScaledShift};
    sink(y, out);
  }
}

// Class C: 1 or 2 points each way, sums and differences only.
template <int W, int H, class Sink>
inline void transformTiny(const Coef* block, const int32_t* mult, Sink&& sink) {
  const Acc dc = Acc{block[0]} * mult[0] + kUnscaledBias;
  const Acc right = W == 2 ? Acc{block[1]} * mult[1] : 0;                                // F(1, 0)
  const Acc down = H == 2 ? Acc{block[kDctSize]} * mult[kDctSize] : 0;                   // F(0, 1)
  const Acc both = W == 2 && H == 2 ? Acc{block[kDctSize + 1]} * mult[kDctSize + 1] : 0; // F(1, 1)
  for (int y = 0; y < H; ++y) {
    const Acc sy = y == 0 ? 1 : -1;
    Acc out[W];
    for (int x = 0; x < W; ++x) {
      const Acc sx = x == 0 ? 1 : -1;
      out[x] = (dc + sx * right + sy * down + sx * sy * both) >> kUnscaledShift;
    }
    sink(y, out);
  }
}

// The member of output size W x H.
template <int W, int H, class Sink>
inline void transformBlock(const Coef* block, const int32_t* mult, Sink&& sink) {
  if constexpr (W <= 2 && H <= 2)
    transformTiny<W, H>(block, mult, sink);
  else if constexpr (W == 4 && H == 2)
    transform4x2(block, mult, sink);
  else if constexpr (W == 2 && H == 4)
    transform2x4(block, mult, sink);
  else
    transformScaled<W, H>(block, mult, sink);
}

} // namespace codec::idct
