// The binary arithmetic encoder (QM coder) of T.81 Annex D.1: coding of single
// decisions in statistics bins, byte output with carry resolution and 0xFF
// stuffing, and termination. It knows nothing about sessions: bytes leave
// through a callback, so the coder can be driven on its own.
#pragma once

#include <cstdint>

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
// T.81 D.1.4-D.1.6: codes one decision (0 or 1) in a bin (bit 7 MPS, bits 0..6 state).
void arithEncode(ArithEncoderCore* core, uint8_t* bin, int decision);
// T.81 D.1.8 (FLUSH): writes the shortest tail that identifies the final interval;
// zero bytes at the very end are left out.
void arithEncoderFlush(ArithEncoderCore* core);

} // namespace codec
