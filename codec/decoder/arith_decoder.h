// SPDX-License-Identifier: MIT
// Private state of the arithmetic entropy decoder, shared by its files:
// arith_decoder.cpp (creation, scan start, restarts) and
// arith_decoder_mcu.cpp (the MCU decoding variants).
#pragma once

#include <cstdint>

#include "codec/common/arith_statistics.h"
#include "codec/decoder/arith_coder_core.h"
#include "codec/decoder/decompress_session.h"

namespace codec {

struct ArithDecoder : EntropyDecoder {
  ArithDecoderCore coder;            // C and A registers, loaded bits, byte input
  bool dataError;                    // bad data met: nothing more is decoded until a restart
  int lastDcVal[kMaxCompsInScan];    // DC value of each scan component
  int dcContext[kMaxCompsInScan];    // DC conditioning category 0, 4, 8, 12 or 16
  uint32_t restartsToGo;             // MCUs left before the next restart marker
  uint8_t* dcStats[kNumArithTables]; // DC bins per conditioning table, or null
  uint8_t* acStats[kNumArithTables]; // AC bins per conditioning table, or null
  uint8_t fixedBin[4];               // [0] = the fixed state: signs and DC refinement
};

// Restart handling and the error state, at the start of every decodeMcu:
// true when the MCU is to be decoded, false while a decoding error stands.
bool arithBeginMcu(DecompressSession* session, ArithDecoder* decoder);
// Warns about bad data and enters the error state until the next restart or scan.
void arithDataError(DecompressSession* session, ArithDecoder* decoder);

// decodeMcu variants (T.81 F.2.4 sequential, G.2 progressive).
bool arithDecodeMcuSequential(DecompressSession* session, CoefBlock** blocks);
bool arithDecodeMcuDcFirst(DecompressSession* session, CoefBlock** blocks);
bool arithDecodeMcuDcRefine(DecompressSession* session, CoefBlock** blocks);
bool arithDecodeMcuAcFirst(DecompressSession* session, CoefBlock** blocks);
bool arithDecodeMcuAcRefine(DecompressSession* session, CoefBlock** blocks);

} // namespace codec
