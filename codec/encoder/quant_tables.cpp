// SPDX-License-Identifier: MIT
// Quantization tables scaled from the T.81 Annex K example tables.
#include <algorithm>

#include "codec/common/error_manager.h"
#include "codec/encoder/compress_params.h"

namespace codec {

// T.81 Table K.1: luminance quantization table.
const unsigned int kStdLuminanceQuantTable[kDctSize2] = {
    16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
    69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};

// T.81 Table K.2: chrominance quantization table.
const unsigned int kStdChrominanceQuantTable[kDctSize2] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

namespace {

constexpr int kMinQuality = 1;        // quality values below count as this
constexpr int kMaxQuality = 100;      // quality values above count as this
constexpr int kQualityMidpoint = 50;  // quality giving 100 %
constexpr long kPercentRounding = 50; // rounds (base * percent) / 100

} // namespace

// T.81 Annex K.1 tables scaled by a percentage (B.2.4.1 limits the 8-bit precision to 255).
void addQuantTable(CompressSession* session, int slot, const unsigned int* baseTable, int percentage,
                   bool forceBaseline) {
  requireState(session, kCStateStart);
  if (slot < 0 || slot >= kNumQuantTables) fatal(session, kDqtIndex, {slot});
  QuantTable*& table = session->quantTables[slot];
  if (table == nullptr) table = allocQuantTable(session);
  const long upper = forceBaseline ? kMaxBaselineQuantValue : kMaxQuantValue;
  for (int i = 0; i < kDctSize2; i++) {
    long value = (static_cast<long>(baseTable[i]) * percentage + kPercentRounding) / 100;
    value = std::clamp(value, 1L, upper);
    table->quantValues[i] = static_cast<uint16_t>(value);
  }
  table->sentTable = false;
}

int qualityScaling(int quality) {
  quality = std::clamp(quality, kMinQuality, kMaxQuality);
  if (quality < kQualityMidpoint) return 5000 / quality;
  return 200 - quality * 2;
}

void setLinearQuality(CompressSession* session, int percentage, bool forceBaseline) {
  addQuantTable(session, 0, kStdLuminanceQuantTable, percentage, forceBaseline);
  addQuantTable(session, 1, kStdChrominanceQuantTable, percentage, forceBaseline);
}

void setQuality(CompressSession* session, int quality, bool forceBaseline) {
  setLinearQuality(session, qualityScaling(quality), forceBaseline);
}

void defaultQuantTables(CompressSession* session, bool forceBaseline) {
  addQuantTable(session, 0, kStdLuminanceQuantTable, session->qScaleFactor[0], forceBaseline);
  addQuantTable(session, 1, kStdChrominanceQuantTable, session->qScaleFactor[1], forceBaseline);
}

} // namespace codec
