// SPDX-License-Identifier: MIT
// Vector builds of YCbCr-to-RGB conversion, equal to the table conversion:
// SSE2, 16 pixels at a time, and AVX2, 32 pixels at a time in 256-bit lanes
// with byte shuffles for the interleaved store.
// every table term (m * d + 2^15) >> 16 is split as m = a * 2^16 + b with
// |b| < 2^15, so that it is a * d + ((b * d + 2^15) >> 16) exactly, with b * d
// in 16-bit lanes and sums in 32-bit ones.
#include <immintrin.h>

#include <array>
#include <cstring>

#include "codec/pixels/vector_lanes.h"
#include "codec/pixels/ycc_tables.h"

namespace codec {

#if QK_HAVE_VECTOR_BUILDS
namespace {

using lanes::pairOf;
using lanes::V;
constexpr uint32_t kPixels = 16;     // pixels per step
constexpr int kHalfScale = 1 << 15;  // the tables' rounding half
constexpr int kHalfAsPair = 1 << 14; // the half as a 16-bit multiplier of 2
constexpr int kBytesPerPixel = 3;    // R, G, B

// A multiplier m split as a * 2^16 + b with b in 16 bits.
struct Split {
  int16_t whole; // a
  int16_t part;  // b
};
Split split(int32_t m) {
  const int32_t whole = (m + kHalfScale) >> kYccScaleBits;
  return {int16_t(whole), int16_t(m - whole * (1 << kYccScaleBits))};
}

// The constants of one conversion.
struct YccConstants {
  V red, blue, green;           // madd pairs: (b, 2^14) for R and B, (b of Cb, b of Cr) for G
  V redWhole, blueWhole;        // a of R and B
  V greenCbWhole, greenCrWhole; // a of the two G terms
  V half;                       // 2^15 in 32-bit lanes
};

YccConstants constantsOf(const YccMultipliers& m) {
  const Split r = split(m.crToR), b = split(m.cbToB), gb = split(-m.cbToG), gr = split(-m.crToG);
  return {pairOf(r.part, kHalfAsPair), pairOf(b.part, kHalfAsPair), pairOf(gb.part, gr.part),
          _mm_set1_epi16(r.whole),     _mm_set1_epi16(b.whole),     _mm_set1_epi16(gb.whole),
          _mm_set1_epi16(gr.whole),    _mm_set1_epi32(kHalfScale)};
}

// (madd of the interleaved lanes of p and q with c, plus extra) >> 16, for 8 lanes.
[[gnu::always_inline]] inline V scaledTerm(V p, V q, V c, V extra) {
  const V low = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(p, q), c), extra);
  const V high = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(p, q), c), extra);
  return _mm_packs_epi32(_mm_srai_epi32(low, kYccScaleBits), _mm_srai_epi32(high, kYccScaleBits));
}

// R, G, B of 8 pixels in 16-bit lanes (chroma already centred), before clamping.
[[gnu::always_inline]] inline void convert8(const YccConstants& k, V y, V cb, V cr, V* rgb) {
  const V two = _mm_set1_epi16(2);
  const V zero = _mm_setzero_si128();
  rgb[0] = _mm_add_epi16(_mm_add_epi16(y, _mm_mullo_epi16(cr, k.redWhole)), scaledTerm(cr, two, k.red, zero));
  rgb[1] = _mm_add_epi16(
      _mm_add_epi16(y, _mm_add_epi16(_mm_mullo_epi16(cb, k.greenCbWhole), _mm_mullo_epi16(cr, k.greenCrWhole))),
      scaledTerm(cb, cr, k.green, k.half));
  rgb[2] = _mm_add_epi16(_mm_add_epi16(y, _mm_mullo_epi16(cb, k.blueWhole)), scaledTerm(cb, two, k.blue, zero));
}

// Four pixels R, G, B, 0 (one per 32-bit lane) packed into the low 12 bytes.
[[gnu::always_inline]] inline V dropFourthBytes(V rgbx) {
  const V low3 = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
  const V high3 = _mm_set_epi32(0x0000FFFF, 0xFF000000, 0x0000FFFF, 0xFF000000);
  const V six = _mm_or_si128(_mm_and_si128(rgbx, low3), _mm_and_si128(_mm_srli_epi64(rgbx, 8), high3));
  const V firstSix = _mm_set_epi32(0, 0, 0x0000FFFF, 0xFFFFFFFF);
  return _mm_or_si128(_mm_and_si128(six, firstSix), _mm_andnot_si128(firstSix, _mm_srli_si128(six, 2)));
}

// Writes 16 pixels (48 bytes) from byte vectors of R, G and B.
[[gnu::always_inline]] inline void storeRgb(Sample* out, V r, V g, V b) {
  const V zero = _mm_setzero_si128();
  const V rgLow = _mm_unpacklo_epi8(r, g), rgHigh = _mm_unpackhi_epi8(r, g);
  const V bLow = _mm_unpacklo_epi8(b, zero), bHigh = _mm_unpackhi_epi8(b, zero);
  const V quads[4] = {_mm_unpacklo_epi16(rgLow, bLow), _mm_unpackhi_epi16(rgLow, bLow),
                      _mm_unpacklo_epi16(rgHigh, bHigh), _mm_unpackhi_epi16(rgHigh, bHigh)};
  for (int i = 0; i < 3; ++i) _mm_storeu_si128(reinterpret_cast<V*>(out + 12 * i), dropFourthBytes(quads[i]));
  const V last = dropFourthBytes(quads[3]); // only 12 bytes may be written
  _mm_storel_epi64(reinterpret_cast<V*>(out + 36), last);
  const int32_t tail = _mm_cvtsi128_si32(_mm_srli_si128(last, 8));
  std::memcpy(out + 44, &tail, sizeof tail);
}

template <bool kHalfChroma>
[[gnu::always_inline]] inline uint32_t convertRow(const YccMultipliers& m, const Sample* y, const Sample* cb,
                                                  const Sample* cr, Sample* rgb, uint32_t width) {
  const YccConstants k = constantsOf(m);
  const V zero = _mm_setzero_si128();
  const V centre = _mm_set1_epi16(kCenterSample);
  uint32_t x = 0;
  for (; x + kPixels <= width; x += kPixels, rgb += kPixels * kBytesPerPixel) {
    const V luma = _mm_loadu_si128(reinterpret_cast<const V*>(y + x));
    V blue, red; // chroma of the 16 pixels as bytes
    if constexpr (kHalfChroma) {
      blue = _mm_loadl_epi64(reinterpret_cast<const V*>(cb + x / 2));
      red = _mm_loadl_epi64(reinterpret_cast<const V*>(cr + x / 2));
      blue = _mm_unpacklo_epi8(blue, blue);
      red = _mm_unpacklo_epi8(red, red);
    } else {
      blue = _mm_loadu_si128(reinterpret_cast<const V*>(cb + x));
      red = _mm_loadu_si128(reinterpret_cast<const V*>(cr + x));
    }
    V low[3], high[3];
    convert8(k, _mm_unpacklo_epi8(luma, zero), _mm_sub_epi16(_mm_unpacklo_epi8(blue, zero), centre),
             _mm_sub_epi16(_mm_unpacklo_epi8(red, zero), centre), low);
    convert8(k, _mm_unpackhi_epi8(luma, zero), _mm_sub_epi16(_mm_unpackhi_epi8(blue, zero), centre),
             _mm_sub_epi16(_mm_unpackhi_epi8(red, zero), centre), high);
    storeRgb(rgb, _mm_packus_epi16(low[0], high[0]), _mm_packus_epi16(low[1], high[1]),
             _mm_packus_epi16(low[2], high[2]));
  }
  return x;
}

// ---- AVX2: the same arithmetic on 256-bit vectors (every step stays within
// its 128-bit half, so the halves are 16 pixels each, in order) ----

using W = __m256i;

// The constants of one conversion, in both halves.
struct WideConstants {
  W red, blue, green, redWhole, blueWhole, greenCbWhole, greenCrWhole, half;
};

QK_AVX2_BUILD WideConstants wideConstantsOf(const YccMultipliers& m) {
  const YccConstants k = constantsOf(m);
  return {_mm256_broadcastsi128_si256(k.red),          _mm256_broadcastsi128_si256(k.blue),
          _mm256_broadcastsi128_si256(k.green),        _mm256_broadcastsi128_si256(k.redWhole),
          _mm256_broadcastsi128_si256(k.blueWhole),    _mm256_broadcastsi128_si256(k.greenCbWhole),
          _mm256_broadcastsi128_si256(k.greenCrWhole), _mm256_broadcastsi128_si256(k.half)};
}

[[gnu::always_inline]] QK_AVX2_BUILD inline W wideScaledTerm(W p, W q, W c, W extra) {
  const W low = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(p, q), c), extra);
  const W high = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(p, q), c), extra);
  return _mm256_packs_epi32(_mm256_srai_epi32(low, kYccScaleBits), _mm256_srai_epi32(high, kYccScaleBits));
}

[[gnu::always_inline]] QK_AVX2_BUILD inline void wideConvert(const WideConstants& k, W y, W cb, W cr, W* rgb) {
  const W two = _mm256_set1_epi16(2);
  const W zero = _mm256_setzero_si256();
  rgb[0] =
      _mm256_add_epi16(_mm256_add_epi16(y, _mm256_mullo_epi16(cr, k.redWhole)), wideScaledTerm(cr, two, k.red, zero));
  rgb[1] = _mm256_add_epi16(_mm256_add_epi16(y, _mm256_add_epi16(_mm256_mullo_epi16(cb, k.greenCbWhole),
                                                                 _mm256_mullo_epi16(cr, k.greenCrWhole))),
                            wideScaledTerm(cb, cr, k.green, k.half));
  rgb[2] =
      _mm256_add_epi16(_mm256_add_epi16(y, _mm256_mullo_epi16(cb, k.blueWhole)), wideScaledTerm(cb, two, k.blue, zero));
}

// Shuffle masks that take the bytes of one channel (0 R, 1 G, 2 B) into the
// 16 bytes of output vector `part` (0..2) of 16 interleaved pixels; 0x80 clears.
constexpr std::array<std::array<std::array<int8_t, 16>, 3>, 3> kInterleave = [] {
  std::array<std::array<std::array<int8_t, 16>, 3>, 3> masks{};
  for (int part = 0; part < 3; ++part)
    for (int channel = 0; channel < 3; ++channel)
      for (int i = 0; i < 16; ++i) {
        const int byte = 16 * part + i;
        masks[part][channel][size_t(i)] = int8_t(byte % 3 == channel ? byte / 3 : 0x80);
      }
  return masks;
}();

// Writes 16 pixels (48 bytes) from byte vectors of R, G and B.
[[gnu::always_inline]] QK_AVX2_BUILD inline void storeRgbShuffled(Sample* out, V r, V g, V b) {
  for (size_t part = 0; part < 3; ++part) {
    const auto* masks = reinterpret_cast<const V*>(kInterleave[part].data());
    const V bytes = _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(r, _mm_loadu_si128(masks)), _mm_shuffle_epi8(g, _mm_loadu_si128(masks + 1))),
        _mm_shuffle_epi8(b, _mm_loadu_si128(masks + 2)));
    _mm_storeu_si128(reinterpret_cast<V*>(out + 16 * part), bytes);
  }
}

template <bool kHalfChroma>
QK_AVX2_BUILD uint32_t avx2Row(const YccMultipliers& m, const Sample* y, const Sample* cb, const Sample* cr,
                               Sample* rgb, uint32_t width) {
  constexpr uint32_t kWidePixels = 2 * kPixels;
  const WideConstants k = wideConstantsOf(m);
  const W zero = _mm256_setzero_si256();
  const W centre = _mm256_set1_epi16(kCenterSample);
  uint32_t x = 0;
  for (; x + kWidePixels <= width; x += kWidePixels, rgb += kWidePixels * kBytesPerPixel) {
    const W luma = _mm256_loadu_si256(reinterpret_cast<const W*>(y + x));
    W blue, red; // chroma of the 32 pixels as bytes
    if constexpr (kHalfChroma) {
      const V b = _mm_loadu_si128(reinterpret_cast<const V*>(cb + x / 2));
      const V r = _mm_loadu_si128(reinterpret_cast<const V*>(cr + x / 2));
      blue = _mm256_set_m128i(_mm_unpackhi_epi8(b, b), _mm_unpacklo_epi8(b, b));
      red = _mm256_set_m128i(_mm_unpackhi_epi8(r, r), _mm_unpacklo_epi8(r, r));
    } else {
      blue = _mm256_loadu_si256(reinterpret_cast<const W*>(cb + x));
      red = _mm256_loadu_si256(reinterpret_cast<const W*>(cr + x));
    }
    W low[3], high[3];
    wideConvert(k, _mm256_unpacklo_epi8(luma, zero), _mm256_sub_epi16(_mm256_unpacklo_epi8(blue, zero), centre),
                _mm256_sub_epi16(_mm256_unpacklo_epi8(red, zero), centre), low);
    wideConvert(k, _mm256_unpackhi_epi8(luma, zero), _mm256_sub_epi16(_mm256_unpackhi_epi8(blue, zero), centre),
                _mm256_sub_epi16(_mm256_unpackhi_epi8(red, zero), centre), high);
    const W r = _mm256_packus_epi16(low[0], high[0]);
    const W g = _mm256_packus_epi16(low[1], high[1]);
    const W b = _mm256_packus_epi16(low[2], high[2]);
    storeRgbShuffled(rgb, _mm256_castsi256_si128(r), _mm256_castsi256_si128(g), _mm256_castsi256_si128(b));
    storeRgbShuffled(rgb + kPixels * kBytesPerPixel, _mm256_extracti128_si256(r, 1), _mm256_extracti128_si256(g, 1),
                     _mm256_extracti128_si256(b, 1));
  }
  return x;
}

uint32_t sse2Row(const YccMultipliers& m, const Sample* y, const Sample* cb, const Sample* cr, Sample* rgb,
                 uint32_t width) {
  return convertRow<false>(m, y, cb, cr, rgb, width);
}
uint32_t sse2HalfChromaRow(const YccMultipliers& m, const Sample* y, const Sample* cb, const Sample* cr, Sample* rgb,
                           uint32_t width) {
  return convertRow<true>(m, y, cb, cr, rgb, width);
}
} // namespace
#endif

YccVectorRow findYccVectorRow(bool halfChroma) {
#if QK_HAVE_VECTOR_BUILDS
  switch (vectorBuild()) {
    case VectorBuild::Avx2: return halfChroma ? avx2Row<true> : avx2Row<false>;
    case VectorBuild::Sse2: return halfChroma ? sse2HalfChromaRow : sse2Row;
    case VectorBuild::Portable: break;
  }
#else
  (void)halfChroma;
#endif
  return nullptr;
}

} // namespace codec
