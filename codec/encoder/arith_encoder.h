// SPDX-License-Identifier: MIT
// Private state of the arithmetic entropy encoder, shared by its files:
// arith_encoder.cpp (creation, scan start, restarts, termination) and
// arith_encoder_mcu.cpp (the MCU coding variants).
#pragma once

#include <cstdint>

#include "codec/common/arith_statistics.h"
#include "codec/encoder/arith_coder_core.h"
#include "codec/encoder/compress_session.h"
#include "codec/encoder/huffman_encoder_internal.h"

namespace codec {

struct ArithEncoder : EntropyEncoder {
  ArithEncoderCore coder;                // C and A registers, byte buffering, output
  int lastDcVal[kMaxCompsInScan];        // DC value of each scan component (shifted by Al)
  int dcContext[kMaxCompsInScan];        // DC conditioning category 0, 4, 8, 12 or 16
  uint32_t restartsToGo;                 // MCUs left in the current restart interval
  int nextRestartNum;                    // number 0..7 of the next RSTn marker
  uint8_t* dcStats[kNumArithTables];     // DC bins per conditioning table, or null
  uint8_t* acStats[kNumArithTables];     // AC bins per conditioning table, or null
  huffenc::ZigzagMaskTable* zigzagMasks; // sequential: non-zero maps for the block size, made per pass
};

// Ends the restart interval when it is due (termination, RSTn, fresh
// statistics) and counts the MCU about to be coded.
void arithEncoderBeginMcu(CompressSession* session, ArithEncoder* encoder);

using ArithEncodeMcuFn = bool (*)(CompressSession* session, CoefBlock** blocks);

// The encodeMcu variants (T.81 F.1.4 sequential, G.1.3 progressive).
struct ArithMcuVariants {
  ArithEncodeMcuFn sequential; // sequential scans
  ArithEncodeMcuFn dcFirst;    // progressive: first DC scan
  ArithEncodeMcuFn dcRefine;   // progressive: DC refinement
  ArithEncodeMcuFn acFirst;    // progressive: first scan of an AC band
  ArithEncodeMcuFn acRefine;   // progressive: AC refinement
};

// The variants built for this processor.
const ArithMcuVariants& arithMcuVariants();

} // namespace codec
