// The binary arithmetic encoder (QM coder) of T.81 Annex D.1: coding of single
// decisions in statistics bins, byte output with carry resolution and 0xFF
// stuffing, and termination. It knows nothing about sessions: bytes leave
// through a callback, so the coder can be driven on its own.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "codec/common/arith_qe_table.h"

namespace codec {

// Called for every finished output byte (0xFF is followed by its stuffed 0x00
// in a separate call).
using ArithByteSink = void (*)(void* context, int value);

struct ArithEncoderCore {
  int32_t c;            // code register C, T.81 D.1.3 layout (carry bit 27, byte bits 19..26, spacer bits 16..18)
  int32_t a;            // interval size register A
  int32_t stackedFF;    // 0xFF bytes held back because a carry may still reach them
  int32_t pendingZeros; // 0x00 bytes held back: written only when a non-zero byte follows
  int ct;               // shifts left until the next byte is complete
  int buffer;           // last complete byte not yet written, -1 when none
  ArithByteSink sink;   // receives the output bytes
  void* sinkContext;    // passed to sink
};

// T.81 D.1.7 (INITENC): empty coder with the full interval.
void arithEncoderReset(ArithEncoderCore* core);
// The registers the coding of a decision changes, held apart from the core
// so that a run of decisions can keep them in machine registers. C is wider
// here than in the core: renormalization shifts it all at once and CT may go
// below zero until the completed bytes are taken out.
struct ArithCodeRegisters {
  uint64_t c; // code register C, shifted a further -CT bits left while CT <= 0
  int32_t a;  // interval size register A
  int ct;     // shifts left until the next byte is complete
};

inline ArithCodeRegisters arithLoadRegisters(const ArithEncoderCore* core) {
  return {static_cast<uint32_t>(core->c), core->a, core->ct};
}
inline void arithStoreRegisters(ArithEncoderCore* core, const ArithCodeRegisters& r) {
  core->c = static_cast<int32_t>(r.c); // CT > 0 between decisions: C fits the core's layout
  core->a = r.a;
  core->ct = r.ct;
}

// T.81 D.1.6 Byte_out: takes the completed byte out of C, which has been
// shifted -ct bits past the point where CT reached zero, and returns what C
// keeps; the caller adds 8 to CT.
uint64_t arithByteOut(ArithEncoderCore* core, uint64_t c, int ct);

constexpr int kArithBitsPerByte = 8; // CT gained by every byte out

// T.81 D.1.6 Renorm_e: doubles A and C until A is at least 0x8000 in one
// shift; the bytes completed on the way leave afterwards, in order.
[[gnu::always_inline]] inline void arithRenormalize(ArithEncoderCore* core, ArithCodeRegisters& r) {
  constexpr int kIntervalBits = 16; // A < 0x10000 always
  // A is never zero: the low bit only spares the zero test of the count.
  const int shifts = std::countl_zero(static_cast<uint32_t>(r.a) | 1u) - (32 - kIntervalBits);
  r.a <<= shifts;
  r.c <<= shifts;
  r.ct -= shifts;
  while (r.ct <= 0) [[unlikely]] {
    r.c = arithByteOut(core, r.c, r.ct);
    r.ct += kArithBitsPerByte;
  }
}

constexpr int32_t kArithMinInterval = 0x8000; // renormalise while A is below this
constexpr int32_t kArithFixedQe = 0x5A1D;     // Qe of the fixed state, which never moves on (MPS 0)

// T.81 D.1.6 Renorm_e after an MPS: A was at least 0x8000 and is now at
// least half of that, so one shift is all it takes.
[[gnu::always_inline]] inline void arithShiftOnce(ArithEncoderCore* core, ArithCodeRegisters& r) {
  r.a <<= 1;
  r.c <<= 1;
  if (--r.ct == 0) [[unlikely]] {
    r.c = arithByteOut(core, r.c, 0);
    r.ct = kArithBitsPerByte;
  }
}

// T.81 D.1.4-D.1.6: codes one decision (0 or 1) in a bin (bit 7 MPS, bits
// 0..6 state) with the registers in `r`.
[[gnu::always_inline]] inline void arithEncodeWith(ArithEncoderCore* core, ArithCodeRegisters& r, uint8_t* bin,
                                                   int decision) {
  const uint8_t value = *bin;
  const uint32_t entry = kArithQeTable[value & kArithStateMask];
  const int32_t qe = arithQe(entry);
  const int32_t a = r.a - qe;
  if (decision == (value >> 7)) {
    // T.81 D.1.4 Code_MPS.
    r.a = a;
    if (a >= kArithMinInterval) return;
    // Conditional exchange without a branch: the MPS takes the larger part.
    r.c += static_cast<uint32_t>(a & -static_cast<int32_t>(a < qe));
    r.a = std::max(a, qe);
    *bin = static_cast<uint8_t>((value & kArithMpsBit) | arithNextMps(entry));
    arithShiftOnce(core, r);
    return;
  }
  // T.81 D.1.4 Code_LPS, with conditional exchange: the LPS takes the smaller part.
  r.c += static_cast<uint32_t>(a & -static_cast<int32_t>(a >= qe));
  r.a = std::min(a, qe);
  *bin = static_cast<uint8_t>((value & kArithMpsBit) ^ (entry & 0xFF));
  arithRenormalize(core, r);
}

// T.81 D.1.4-D.1.6 for a bin in the fixed state (signs, DC refinement bits):
// Qe and the MPS are known and the bin never changes.
[[gnu::always_inline]] inline void arithEncodeFixedWith(ArithEncoderCore* core, ArithCodeRegisters& r, int decision) {
  const int32_t a = r.a - kArithFixedQe;
  if (decision == 0) {
    // T.81 D.1.4 Code_MPS.
    r.a = a;
    if (a >= kArithMinInterval) return;
    r.c += static_cast<uint32_t>(a & -static_cast<int32_t>(a < kArithFixedQe));
    r.a = std::max(a, kArithFixedQe);
    arithShiftOnce(core, r);
    return;
  }
  // T.81 D.1.4 Code_LPS, with conditional exchange.
  r.c += static_cast<uint32_t>(a & -static_cast<int32_t>(a >= kArithFixedQe));
  r.a = std::min(a, kArithFixedQe);
  arithRenormalize(core, r);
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
