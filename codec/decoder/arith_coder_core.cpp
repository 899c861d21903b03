// Binary arithmetic decoder core (T.81 Annex D.2).
#include "codec/decoder/arith_coder_core.h"

#include "codec/common/arith_qe_table.h"

namespace codec {

namespace {

constexpr int32_t kMinInterval = 0x8000; // renormalise while A is below this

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

void arithDecoderReset(ArithDecoderCore* core) {
  core->codeRegister = 0;
  core->intervalRegister = 0;
  core->bitCounter = kArithSegmentStart;
}

int arithDecode(ArithDecoderCore* core, uint8_t* bin) {
  // Renorm_d: keep A at 0x8000 or more, loading bytes below C as bits run out.
  while (core->intervalRegister < kMinInterval) {
    if (--core->bitCounter < 0) {
      core->codeRegister = (core->codeRegister << 8) | fetchDataByte(core);
      core->bitCounter += 8;
      if (core->bitCounter < 0) {
        // Still loading the first two bytes of the segment (INITDEC).
        if (++core->bitCounter == 0) {
          core->intervalRegister = kMinInterval;
        }
      }
    }
    core->intervalRegister <<= 1;
  }

  uint32_t entry = kArithQeTable[*bin & kArithStateMask];
  int32_t qe = arithQe(entry);
  int mps = *bin >> 7;
  core->intervalRegister -= qe;
  int32_t t = core->intervalRegister << core->bitCounter;
  bool lps;
  if (core->codeRegister >= t) {
    // The code lies in the upper sub-interval of size Qe (T.81 D.2.4/D.2.5).
    core->codeRegister -= t;
    lps = core->intervalRegister >= qe; // below Qe the sub-intervals were exchanged
    core->intervalRegister = qe;
  } else {
    if (core->intervalRegister >= kMinInterval) {
      return mps; // MPS without renormalisation: the state stays
    }
    lps = core->intervalRegister < qe; // exchanged
  }
  if (lps) {
    *bin = static_cast<uint8_t>((*bin & kArithMpsBit) ^ (entry & 0xFF));
    return mps ^ 1;
  }
  *bin = static_cast<uint8_t>((*bin & kArithMpsBit) | arithNextMps(entry));
  return mps;
}

} // namespace codec
