// SPDX-License-Identifier: MIT
// YCbCr-to-RGB lookup tables (T.81 has none; the equations are those of
// JFIF / ITU-R BT.601 with full-range samples), shared by the colour
// converter and the merged upsampler.
#pragma once

#include <cstdint>

#include "codec/common/types.h"

namespace codec {

struct DecompressSession;

constexpr int kYccTableSize = kMaxSampleValue + 1; // one entry per sample value
constexpr int kYccScaleBits = 16;                  // fraction bits of the table entries

// round(f * 2^16) for f = 1.402, 1.772, 0.714136286, 0.344136286, and twice those.
struct YccMultipliers {
  int32_t crToR; // Cr to R
  int32_t cbToB; // Cb to B
  int32_t crToG; // Cr to G, subtracted
  int32_t cbToG; // Cb to G, subtracted
};
constexpr YccMultipliers kStandardYcc = {91881, 116130, 46802, 22553};
constexpr YccMultipliers kBigGamutYcc = {183763, 232260, 93603, 45107};

struct YccTables {
  int32_t* crToR;                    // Cr contribution to R, already rounded and shifted
  int32_t* cbToB;                    // Cb contribution to B, already rounded and shifted
  int32_t* crToG;                    // Cr contribution to G, scaled by 2^16
  int32_t* cbToG;                    // Cb contribution to G, scaled by 2^16, rounding half included
  const YccMultipliers* multipliers; // what the tables were built from
};

// Converts the first pixels of rows of luminance and chroma to interleaved
// R, G, B with a vector build, exactly as the tables would; chroma sample
// k / 2 serves pixel k when halfChroma is set. Gives the count of pixels done
// (the caller converts the rest); null when the processor has no vector build.
using YccVectorRow = uint32_t (*)(const YccMultipliers& m, const Sample* y, const Sample* cb, const Sample* cr,
                                  Sample* rgb, uint32_t width);
YccVectorRow findYccVectorRow(bool halfChroma);

// One table of kYccTableSize entries from the image pool.
int32_t* allocYccTable(DecompressSession* session);

// Allocates the four tables from the image pool; bigGamut selects the doubled
// multipliers of YCbCr2 files.
YccTables buildYccTables(DecompressSession* session, bool bigGamut);

// One pixel of YCbCr to R, G, B through the range-limit table.
inline void yccToRgb(const YccTables& t, const Sample* limit, int y, int cb, int cr, Sample* rgb) {
  rgb[0] = limit[y + t.crToR[cr]];
  rgb[1] = limit[y + ((t.cbToG[cb] + t.crToG[cr]) >> kYccScaleBits)];
  rgb[2] = limit[y + t.cbToB[cb]];
}

} // namespace codec
