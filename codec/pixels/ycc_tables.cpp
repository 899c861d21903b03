// SPDX-License-Identifier: MIT
// YCbCr-to-RGB lookup tables.
#include "codec/pixels/ycc_tables.h"

#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"

namespace codec {
namespace {

constexpr int32_t kHalf = 1 << (kYccScaleBits - 1); // rounding half in table scale

} // namespace

int32_t* allocYccTable(DecompressSession* session) {
  return static_cast<int32_t*>(session->memory->allocSmall(session, kPoolImage, kYccTableSize * sizeof(int32_t)));
}

YccTables buildYccTables(DecompressSession* session, bool bigGamut) {
  const YccMultipliers& m = bigGamut ? kBigGamutYcc : kStandardYcc;
  YccTables t{allocYccTable(session), allocYccTable(session), allocYccTable(session), allocYccTable(session), &m};
  for (int i = 0; i < kYccTableSize; ++i) {
    // d centres the sample, so the middle entry adds nothing; with the standard multipliers and d
    // = 1, crToR gets (91881 + 32768) >> 16 = 1.
    const int32_t d = i - kCenterSample;
    t.crToR[i] = (m.crToR * d + kHalf) >> kYccScaleBits;
    t.cbToB[i] = (m.cbToB * d + kHalf) >> kYccScaleBits;
    // The G terms stay scaled by 2^16, because yccToRgb adds the two and shifts once, so only
    // cbToG carries the rounding half.
    t.crToG[i] = -m.crToG * d;
    t.cbToG[i] = -m.cbToG * d + kHalf;
  }
  return t;
}

} // namespace codec
