// SPDX-License-Identifier: MIT
// The binary arithmetic encoder (QM coder) of T.81 Annex D.1: coding of single
// decisions in statistics bins, byte output with carry resolution and 0xFF
// stuffing, and termination. It knows nothing about sessions: bytes go into
// an output window that a callback refills, so the coder can be driven on
// its own.
#pragma once

#include <bit>
#include <cstdint>

#include "codec/common/arith_qe_table.h"
#include "codec/common/data_source.h"

namespace codec {

// Called when the output window is full; returns only with room in it.
using ArithWindowFull = void (*)(void* context);

struct ArithEncoderCore {
  int32_t c;                  // code register C, T.81 D.1.3 layout (carry bit 27, byte bits 19..26, spacer bits 16..18)
  int32_t a;                  // interval size register A
  int32_t stackedFF;          // 0xFF bytes held back because a carry may still reach them
  int32_t pendingZeros;       // 0x00 bytes held back: written only when a non-zero byte follows
  int ct;                     // shifts left until the next byte is complete
  int buffer;                 // last complete byte not yet written, -1 when none
  DataDestination* output;    // window for the output bytes: its nextOutputByte and freeInBuffer
  ArithWindowFull windowFull; // makes room in the window
  void* outputContext;        // passed to windowFull
};

// T.81 D.1.7 (INITENC): empty coder with the full interval.
void arithEncoderReset(ArithEncoderCore* core);

constexpr int kArithIntervalBits = 16;                    // A < 0x10000 after every decision
constexpr int kArithAlignShift = 32 - kArithIntervalBits; // A's place in the working register

// The registers the coding of a decision changes, held apart from the core
// so that a run of decisions can keep them in machine registers. C is wider
// here than in the core: renormalization shifts it all at once and CT may go
// below zero until the completed bytes are taken out. A sits in the top half
// of its register, so that the renormalization count is its count of leading
// zeros; the full interval 0x10000 of a fresh coder wraps to 0 there, which
// the subtraction of the first Qe turns back into the right value.
struct ArithCodeRegisters {
  uint64_t c; // code register C, shifted a further -CT bits left while CT <= 0
  uint32_t a; // interval size register A, shifted left by 16
  int ct;     // shifts left until the next byte is complete
};

constexpr int kArithBitsPerByte = 8; // CT gained by every byte out
// Completed bytes wait in the wide C until CT falls this far below zero, so
// that they leave a few at a time. C + A never grows in coding (D.1.4), so k
// shifts after a byte out C stays below (2^19 + 2^16) * 2^k. CT never falls
// below -30 (one decision shifts at most 15 times), so k is at most 38: C
// stays below 2^58, and the oldest byte waiting carries at most one carry
// bit, as in D.1.6.
constexpr int kArithDeferredBits = 2 * kArithBitsPerByte;

// T.81 D.1.6 Byte_out for every completed byte waiting in C: CT is above zero afterwards.
void arithTakeBytesOut(ArithEncoderCore* core, ArithCodeRegisters& r);

inline ArithCodeRegisters arithLoadRegisters(const ArithEncoderCore* core) {
  return {static_cast<uint32_t>(core->c), static_cast<uint32_t>(core->a) << kArithAlignShift, core->ct};
}
inline void arithStoreRegisters(ArithEncoderCore* core, ArithCodeRegisters& r) {
  if (r.ct <= 0) {
    arithTakeBytesOut(core, r); // then C fits the core's layout again
  }
  core->c = static_cast<int32_t>(r.c);
  core->a = static_cast<int32_t>(((r.a - 1) >> kArithAlignShift) + 1); // 0 (untouched full interval) gives 0x10000
  core->ct = r.ct;
}

constexpr uint32_t kArithFixedQe = 0x5A1D; // Qe of the fixed state, which never moves on (MPS 0)

// T.81 D.1.4 Code_MPS / Code_LPS and D.1.6 Renorm_e in one path without a
// branch on the decision, whose outcome no predictor can guess. After
// A - Qe, the coder takes the upper part (C += A - Qe, A = Qe) exactly when
// "the decision is the LPS" and "A - Qe < Qe" (the conditional exchange)
// differ; it renormalizes until A is at least 0x8000, which an MPS leaving
// A - Qe >= 0x8000 needs no shift for. `qe` is aligned like r.a; `lps` is
// 1 for an LPS. Returns whether it renormalized: only then the bin's state
// moves on (D.1.5).
[[gnu::always_inline]] inline bool arithCodeInterval(ArithEncoderCore* core, ArithCodeRegisters& r, uint32_t qe,
                                                     uint32_t lps) {
  const uint32_t lower = r.a - qe; // A - Qe: never below 0x25E3 (aligned)
  const uint32_t upperMask = 0u - (lps ^ static_cast<uint32_t>(lower < qe));
  const int lowerShifts = std::countl_zero(lower); // counted before the choice: a shorter chain
  const int qeShifts = std::countl_zero(qe);
  const int shifts = lowerShifts ^ ((lowerShifts ^ qeShifts) & static_cast<int>(upperMask));
  r.c += (lower & upperMask) >> kArithAlignShift;
  r.a = (lower ^ ((lower ^ qe) & upperMask)) << shifts;
  r.c <<= shifts;
  r.ct -= shifts;
  if (r.ct <= -kArithDeferredBits) [[unlikely]] {
    arithTakeBytesOut(core, r);
  }
  return shifts != 0;
}

// T.81 D.1.4-D.1.6: codes one decision (0 or 1) in a bin (bit 7 MPS, bits
// 0..6 state) with the registers in `r`.
[[gnu::always_inline]] inline void arithEncodeWith(ArithEncoderCore* core, ArithCodeRegisters& r, uint8_t* bin,
                                                   int decision) {
  const uint32_t value = *bin;
  const uint32_t entry = kArithQeTable[value & kArithStateMask];
  const uint32_t lps = static_cast<uint32_t>(decision) ^ (value >> 7);
  // Next state after the decision (T.81 D.1.5): after an LPS the entry's low
  // byte, whose bit 7 switches the MPS; after an MPS the next MPS state.
  const uint32_t moved =
      (value & kArithMpsBit) ^ (lps != 0 ? entry & 0xFF : static_cast<uint32_t>(arithNextMps(entry)));
  const bool renormalized = arithCodeInterval(core, r, arithQeInTopHalf(entry), lps);
  *bin = static_cast<uint8_t>(renormalized ? moved : value);
}

// T.81 D.1.4-D.1.6 for a bin in the fixed state (signs, DC refinement bits):
// Qe and the MPS are known and the bin never changes.
[[gnu::always_inline]] inline void arithEncodeFixedWith(ArithEncoderCore* core, ArithCodeRegisters& r, int decision) {
  arithCodeInterval(core, r, kArithFixedQe << kArithAlignShift, static_cast<uint32_t>(decision));
}

// T.81 D.1.4-D.1.6: codes one decision (0 or 1) in a bin (bit 7 MPS, bits 0..6 state).
inline void arithEncode(ArithEncoderCore* core, uint8_t* bin, int decision) {
  ArithCodeRegisters r = arithLoadRegisters(core);
  arithEncodeWith(core, r, bin, decision);
  arithStoreRegisters(core, r);
}

// T.81 D.1.8 (FLUSH): writes the shortest tail that identifies the final interval;
// zero bytes at the very end are left out.
void arithEncoderFlush(ArithEncoderCore* core);

} // namespace codec
