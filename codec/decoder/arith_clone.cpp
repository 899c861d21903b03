// SPDX-License-Identifier: MIT
// The arithmetic decoder's copy of itself for a second thread that decodes
// a sequential scan from a restart marker on (T.81 F.2.4, E.1.4: every
// interval starts with fresh statistics and registers).
#include <cstring>

#include "codec/common/arith_statistics.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/arith_decoder.h"
#include "codec/decoder/restart_split.h"

namespace codec {

namespace {

// Bins of the worker's own, for each table the session's scan uses.
void ownStats(DecompressSession* session, uint8_t* (&stats)[kNumArithTables], size_t size) {
  for (uint8_t*& table : stats) {
    if (table == nullptr) continue;
    table = static_cast<uint8_t*>(session->memory->allocSmall(session, kPoolImage, size));
    std::memset(table, 0, size);
  }
}

} // namespace

EntropyDecoder* cloneArithDecoder(DecompressSession* session, DecompressSession* worker) {
  const auto* own = static_cast<const ArithDecoder*>(session->entropyDecoder);
  auto* copy = static_cast<ArithDecoder*>(session->memory->allocSmall(session, kPoolImage, sizeof(ArithDecoder)));
  *copy = *own;
  ownStats(session, copy->dcStats, kArithDcStatBins);
  ownStats(session, copy->acStats, kArithAcStatBins);
  copy->coder.sourceContext = worker;
  copy->coder.unreadMarker = &worker->unreadMarker;
  arithDecoderReset(&copy->coder);
  copy->dataError = false;
  copy->restartsToGo = 0; // the first MCU reads the restart marker
  return copy;
}

} // namespace codec
