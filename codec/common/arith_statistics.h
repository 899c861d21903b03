// SPDX-License-Identifier: MIT
// Layout of the arithmetic coder's statistics areas, shared by encoder and
// decoder: the bins of T.81 Tables F.4 and F.5 (zero-based) and the DC
// conditioning categories of F.1.4.4.1.2.
#pragma once

namespace codec {

constexpr int kArithDcStatBins = 64;  // statistics bins of one DC conditioning table
constexpr int kArithAcStatBins = 256; // statistics bins of one AC conditioning table

constexpr int kDcSignOffset = 1;         // DC bins: S0 + 1 holds the sign
constexpr int kDcCategoryOffset = 2;     // DC bins: S0 + 2 (+1 when negative) start the category
constexpr int kDcCategoryBins = 20;      // DC bins 20, 21, ...: further category decisions
constexpr int kMagnitudeBitsOffset = 14; // magnitude bits: 14 bins above where the category ended
constexpr int kAcLowCategoryBins = 189;  // AC category bins for positions up to Kx
constexpr int kAcHighCategoryBins = 217; // AC category bins for positions above Kx

constexpr int kContextZero = 0;     // DC category: difference zero
constexpr int kContextSmall = 4;    // small positive difference (+ 4 when negative)
constexpr int kContextLarge = 12;   // large positive difference (+ 4 when negative)
constexpr int kContextSignStep = 4; // negative differences sit 4 above the positive

} // namespace codec
