// SPDX-License-Identifier: MIT
// Binary arithmetic decoder core (T.81 Annex D.2): byte input.
#include "codec/decoder/arith_coder_core.h"

namespace codec {

namespace {

constexpr int kBitsPerByte = 8; // data bits of every byte in

// T.81 D.2.6 Byte_in: 0xFF 0x00 is a data 0xFF; 0xFF followed by (fill 0xFF
// bytes and) a marker code ends the data: the marker is kept and zeros are
// delivered from then on. A marker may end arithmetic data at any point, so
// this is not a fault.
int fetchDataByte(ArithDecoderCore* core) {
  if (*core->unreadMarker != 0) {
    return 0;
  }
  int value = core->source(core->sourceContext);
  if (value != 0xFF) {
    return value;
  }
  do {
    value = core->source(core->sourceContext);
  } while (value == 0xFF);
  if (value == 0) {
    return 0xFF;
  }
  *core->unreadMarker = value;
  return 0;
}

} // namespace

void arithDecoderReset(ArithDecoderCore* core) { core->registers = {0, 0, kArithSegmentStart}; }

void arithFillCode(ArithDecoderCore* core, ArithDecodeRegisters& r) {
  for (; r.bits <= kArithFillLimit; r.bits += kBitsPerByte) {
    r.c |= static_cast<uint64_t>(fetchDataByte(core)) << (kArithFillLimit - r.bits);
  }
}

} // namespace codec
