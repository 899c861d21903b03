// SPDX-License-Identifier: MIT
// The probability estimation table shared by the arithmetic encoder and
// decoder (T.81 Annex D.1.5, Table D.2), and the layout of a statistics bin.
#pragma once

#include <cstdint>

namespace codec {

constexpr int kArithStateCount = 114; // 113 states of Table D.2 plus the fixed state
constexpr int kArithFixedState = 113; // Qe 0x5A1D forever: probability one half
constexpr int kArithMpsBit = 0x80;    // bin bit holding the more probable symbol
constexpr int kArithStateMask = 0x7F; // bin bits holding the state index

// Entry layout: Qe in bits 16..31, next state after an MPS in bits 8..15,
// Switch_MPS in bit 7 and next state after an LPS in bits 0..6 (so the low
// byte is the bin value to store after an LPS, switch included).
extern const uint32_t kArithQeTable[kArithStateCount];

constexpr int32_t arithQe(uint32_t entry) { return static_cast<int32_t>(entry >> 16); }
constexpr uint32_t arithQeInTopHalf(uint32_t entry) { return entry & 0xFFFF0000u; } // Qe << 16
constexpr int arithNextMps(uint32_t entry) { return static_cast<int>((entry >> 8) & 0xFF); }
constexpr int arithNextLps(uint32_t entry) { return static_cast<int>(entry & kArithStateMask); }
constexpr bool arithSwitchMps(uint32_t entry) { return (entry & kArithMpsBit) != 0; }

} // namespace codec
