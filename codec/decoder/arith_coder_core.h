// SPDX-License-Identifier: MIT
// The binary arithmetic decoder (QM coder) of T.81 Annex D.2: decoding of
// single decisions in statistics bins, byte input with 0xFF/marker handling
// and zero filling. Bytes come through a callback, so the coder can be driven
// without a session.
#pragma once

#include <bit>
#include <cstdint>

#include "codec/common/arith_qe_table.h"

namespace codec {

// Delivers the next raw byte of the compressed data (it may raise a fatal
// error when none can be had; it never returns without a byte).
using ArithByteSource = int (*)(void* context);

constexpr int kArithCodeShift = 48; // Cx and A sit in bits 48..63 of their registers

// The registers of the decoder. C holds T.81's Cx in its top 16 bits and
// the data bits that follow it below; A sits in the top 16 bits of its own
// register, so that comparing, subtracting and the renormalization count
// need no alignment. A segment starts with A = 0, which stands for 0x10000
// (T.81 D.2.7): the subtraction of the first Qe wraps it to the right value.
struct ArithDecodeRegisters {
  uint64_t c; // code register: Cx, then `bits` more data bits
  uint64_t a; // interval size register A
  int bits;   // data bits loaded below Cx; negative until Cx itself is loaded
};

struct ArithDecoderCore {
  ArithDecodeRegisters registers; // C, A and the loaded bits between decisions
  int* unreadMarker;              // where a marker met inside the data is stored (0 = none yet)
  ArithByteSource source;         // raw byte input
  void* sourceContext;            // passed to source
};

constexpr int kArithSegmentStart = -16;              // bits before the first two bytes of a segment
constexpr int kArithMaxShifts = 15;                  // renormalization shifts of one decision, at most
constexpr int kArithFillLimit = kArithCodeShift - 8; // a fill stops with more loaded bits than this

// T.81 D.2.7 (INITDEC), deferred: the first decision loads Cx.
void arithDecoderReset(ArithDecoderCore* core);
// T.81 D.2.6 Byte_in, a byte at a time until more than kArithFillLimit bits are loaded.
void arithFillCode(ArithDecoderCore* core, ArithDecodeRegisters& r);

// T.81 D.2.4-D.2.6: decodes one decision in a bin (bit 7 MPS, bits 0..6
// state) with the registers in `r`, without a branch on the outcome. After
// A - Qe the code lies in the upper part (size Qe) when Cx >= A - Qe; the
// decision is the LPS exactly when that differs from "A - Qe < Qe" (the
// conditional exchange). The state moves on only with a renormalization.
[[gnu::always_inline]] inline int arithDecodeWith(ArithDecoderCore* core, ArithDecodeRegisters& r, uint8_t* bin) {
  if (r.bits < kArithMaxShifts) [[unlikely]] {
    arithFillCode(core, r);
  }
  const uint32_t value = *bin;
  const uint32_t entry = kArithQeTable[value & kArithStateMask];
  const uint64_t qe = static_cast<uint64_t>(arithQe(entry)) << kArithCodeShift;
  const uint64_t lower = r.a - qe;
  const uint64_t upperMask = 0 - static_cast<uint64_t>(r.c >= lower);
  const uint32_t lps = static_cast<uint32_t>(upperMask & 1) ^ static_cast<uint32_t>(lower < qe);
  const int lowerShifts = std::countl_zero(lower); // counted before the choice: a shorter chain
  const int qeShifts = std::countl_zero(qe);
  const int shifts = lowerShifts ^ ((lowerShifts ^ qeShifts) & static_cast<int>(upperMask));
  r.c = (r.c - (lower & upperMask)) << shifts;
  r.a = (lower ^ ((lower ^ qe) & upperMask)) << shifts;
  r.bits -= shifts;
  const uint32_t moved =
      (value & kArithMpsBit) ^ (lps != 0 ? entry & 0xFF : static_cast<uint32_t>(arithNextMps(entry)));
  *bin = static_cast<uint8_t>(shifts != 0 ? moved : value);
  return static_cast<int>((value >> 7) ^ lps);
}

// T.81 D.2.4-D.2.6: decodes one decision in a bin (bit 7 MPS, bits 0..6 state).
inline int arithDecode(ArithDecoderCore* core, uint8_t* bin) {
  ArithDecodeRegisters r = core->registers;
  const int decision = arithDecodeWith(core, r, bin);
  core->registers = r;
  return decision;
}

} // namespace codec
