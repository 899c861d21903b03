// SPDX-License-Identifier: MIT
// Binary arithmetic encoder core (T.81 Annex D.1).
#include "codec/encoder/arith_coder_core.h"

namespace codec {

namespace {

constexpr int32_t kFullInterval = 0x10000;                        // A after initialisation (T.81 D.1.7)
constexpr int kFirstByteShifts = 11;                              // CT after initialisation: byte bits start at bit 19
constexpr int kByteShift = 19;                                    // C >> 19 is the next byte, with the carry above it
constexpr int kTailShift = 11;                                    // second termination byte: C >> 11
constexpr int32_t kCarryBits = static_cast<int32_t>(0xF8000000u); // bits 27..31: a final carry
constexpr int32_t kTailBits = 0x7FFF800;                          // bits 11..26: anything left to write
constexpr int32_t kSecondTailByteBits = 0x7F800;                  // bits 11..18
constexpr int32_t kFinalBitsMask = static_cast<int32_t>(0xFFFF0000u); // T.81 D.1.8 Clear_final_bits
constexpr int32_t kFinalHalf = 0x8000;

// Writes one byte into the output window.
inline void putRawByte(ArithEncoderCore* core, int value) {
  DataDestination* output = core->output;
  *output->nextOutputByte++ = static_cast<uint8_t>(value);
  if (--output->freeInBuffer == 0) {
    core->windowFull(core->outputContext);
  }
}

// Writes one byte, stuffing a 0x00 after 0xFF (T.81 D.1.6).
void putByte(ArithEncoderCore* core, int value) {
  putRawByte(core, value);
  if (value == 0xFF) {
    putRawByte(core, 0);
  }
}

void putPendingZeros(ArithEncoderCore* core) {
  for (; core->pendingZeros > 0; --core->pendingZeros) {
    putRawByte(core, 0);
  }
}

// A carry reached the buffered byte: it grows by one and the stacked 0xFF
// bytes behind it roll over to 0x00 (held back as pending zeros).
void resolveCarry(ArithEncoderCore* core) {
  if (core->buffer >= 0) {
    putPendingZeros(core);
    putByte(core, core->buffer + 1);
  }
  core->pendingZeros += core->stackedFF;
  core->stackedFF = 0;
}

// No carry can reach the buffered byte or the stacked bytes any more: write them.
void releaseBuffered(ArithEncoderCore* core) {
  if (core->buffer == 0) {
    ++core->pendingZeros;
  } else if (core->buffer > 0) {
    putPendingZeros(core);
    putByte(core, core->buffer);
  }
  if (core->stackedFF > 0) {
    putPendingZeros(core);
    for (; core->stackedFF > 0; --core->stackedFF) {
      putByte(core, 0xFF);
    }
  }
}

// T.81 D.1.6 Byte_out with carry propagation over stacked 0xFF bytes: takes
// the completed byte out of C, which has been shifted -ct bits past the
// point where CT reached zero, and returns what C keeps.
uint64_t byteOut(ArithEncoderCore* core, uint64_t c, int ct) {
  const int shift = kByteShift - ct;          // the byte's lowest bit in C
  const int t = static_cast<int>(c >> shift); // the byte with its carry: at most 0x1FF
  constexpr unsigned kPlainBytes = 0xFE;      // buffered bytes 1..0xFE need neither stuffing nor holding back
  if (t < 0xFF && core->stackedFF == 0 && core->pendingZeros == 0 &&
      static_cast<unsigned>(core->buffer - 1) < kPlainBytes) [[likely]] {
    putRawByte(core, core->buffer); // the common case: the buffered byte is final
    core->buffer = t;
  } else if (t > 0xFF) {
    resolveCarry(core);
    core->buffer = t & 0xFF;
  } else if (t == 0xFF) {
    ++core->stackedFF;
  } else {
    releaseBuffered(core);
    core->buffer = t;
  }
  return c & ((uint64_t{1} << shift) - 1);
}

} // namespace

void arithTakeBytesOut(ArithEncoderCore* core, ArithCodeRegisters& r) {
  for (; r.ct <= 0; r.ct += kArithBitsPerByte) {
    r.c = byteOut(core, r.c, r.ct);
  }
}

void arithEncoderReset(ArithEncoderCore* core) {
  core->c = 0;
  core->a = kFullInterval;
  core->stackedFF = 0;
  core->pendingZeros = 0;
  core->ct = kFirstByteShifts;
  core->buffer = -1;
}

void arithEncoderFlush(ArithEncoderCore* core) {
  // Clear_final_bits: the value in the interval with the most trailing zeros.
  int32_t t = (core->a - 1 + core->c) & kFinalBitsMask;
  core->c = t < core->c ? t + kFinalHalf : t;
  core->c <<= core->ct;
  if ((core->c & kCarryBits) != 0) {
    resolveCarry(core);
  } else {
    releaseBuffered(core);
  }
  core->buffer = -1;
  if ((core->c & kTailBits) != 0) {
    putPendingZeros(core);
    putByte(core, (core->c >> kByteShift) & 0xFF);
    if ((core->c & kSecondTailByteBits) != 0) {
      putByte(core, (core->c >> kTailShift) & 0xFF);
    }
  }
  core->pendingZeros = 0;
}

} // namespace codec
