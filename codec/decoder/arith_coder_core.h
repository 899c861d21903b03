// The binary arithmetic decoder (QM coder) of T.81 Annex D.2: decoding of
// single decisions in statistics bins, byte input with 0xFF/marker handling
// and zero filling. Bytes come through a callback, so the coder can be driven
// without a session.
#pragma once

#include <cstdint>

namespace codec {

// Delivers the next raw byte of the compressed data (it may raise a fatal
// error when none can be had; it never returns without a byte).
using ArithByteSource = int (*)(void* context);

struct ArithDecoderCore {
  int32_t codeRegister;     // C: code value with up to 8 buffered input bits below it
  int32_t intervalRegister; // A: size of the current interval
  int bitCounter;           // buffered bits in C; -16 at a segment start; -1 marks a decoding error
  int* unreadMarker;        // where a marker met inside the data is stored (0 = none yet)
  ArithByteSource source;   // raw byte input
  void* sourceContext;      // passed to source
};

constexpr int kArithSegmentStart = -16; // bitCounter before the first two bytes of a segment
constexpr int kArithErrorState = -1;    // bitCounter after a decoding error

// T.81 D.2.7 (INITDEC), deferred: the first decision loads two bytes.
void arithDecoderReset(ArithDecoderCore* core);
// T.81 D.2.4-D.2.6: decodes one decision in a bin (bit 7 MPS, bits 0..6 state).
int arithDecode(ArithDecoderCore* core, uint8_t* bin);

} // namespace codec
