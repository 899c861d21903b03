// SPDX-License-Identifier: MIT
// The Huffman decoder's copy of itself for a second thread that decodes a
// sequential scan from a restart marker on (T.81 F.2.2.4: every interval
// starts with empty bits and zero predictors).
#include <new>

#include "codec/common/memory_manager.h"
#include "codec/decoder/huffman_decoder_private.h"
#include "codec/decoder/restart_split.h"

namespace codec {

EntropyDecoder* cloneHuffmanDecoder(DecompressSession* session, DecompressSession* /*worker*/) {
  const huffman::HuffmanDecoder* own = huffman::decoderOf(session);
  void* memory = session->memory->allocSmall(session, kPoolImage, sizeof(huffman::HuffmanDecoder));
  auto* copy = new (memory) huffman::HuffmanDecoder(*own); // the derived tables are only read while decoding
  copy->getBuffer = 0;
  copy->bitsLeft = 0;
  copy->padBits = 0;
  copy->eobRun = 0;
  for (int& dc : copy->lastDcVal) dc = 0;
  copy->insufficientData = false;
  copy->restartsToGo = 0; // the first MCU reads the restart marker
  return copy;
}

} // namespace codec
