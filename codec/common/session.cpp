// SPDX-License-Identifier: MIT
// Session lifecycle shared by encoder and decoder, table allocation and
// small utilities.
#include "codec/common/session.h"

#include <cstring>

#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"

namespace codec {

void createSession(SessionCommon* session, int version, size_t givenSize, size_t ownSize, bool isDecoder) {
  session->memory = nullptr; // a failed create leaves a record that destroySession accepts
  if (version != kLibVersion) fatal(session, kBadLibVersion, {kLibVersion, version});
  if (givenSize != ownSize) fatal(session, kBadStructSize, {static_cast<int>(ownSize), static_cast<int>(givenSize)});
  ErrorManager* errorManager = session->errorManager;
  void* clientData = session->clientData;
  std::memset(static_cast<void*>(session), 0, ownSize); // also nulls source/destination and table slots
  session->errorManager = errorManager;
  session->clientData = clientData;
  session->isDecoder = isDecoder;
  initMemoryManager(session);
  session->state = isDecoder ? kDStateStart : kCStateStart;
}

void abortSession(SessionCommon* session) {
  if (session->memory == nullptr) return;
  // A decoder's reading-ahead thread fills buffers of the image pool: it ends first.
  if (session->isDecoder) finishDecoderThreads(static_cast<DecompressSession*>(session));
  session->memory->freePool(session, kPoolImage);
  if (session->isDecoder) {
    session->state = kDStateStart;
    static_cast<DecompressSession*>(session)->markerList = nullptr; // the markers lived in the image pool
  } else {
    session->state = kCStateStart;
  }
}

void destroySession(SessionCommon* session) {
  if (session->memory != nullptr) session->memory->selfDestruct(session);
  session->memory = nullptr;
  session->state = kStateDestroyed;
}

// Tables start all zero (and so unsent): a caller that fills only part of one
// never leaves undefined values behind.
QuantTable* allocQuantTable(SessionCommon* session) {
  void* table = session->memory->allocSmall(session, kPoolPermanent, sizeof(QuantTable));
  std::memset(table, 0, sizeof(QuantTable));
  return static_cast<QuantTable*>(table);
}

HuffTable* allocHuffTable(SessionCommon* session) {
  void* table = session->memory->allocSmall(session, kPoolPermanent, sizeof(HuffTable));
  std::memset(table, 0, sizeof(HuffTable));
  return static_cast<HuffTable*>(table);
}

int32_t divRoundUp(int32_t a, int32_t b) { return (a + b - 1) / b; }

int32_t roundUp(int32_t a, int32_t b) {
  int32_t c = a + b - 1;
  return c - c % b;
}

void copySampleRows(SampleRows input, SampleRows output, int rowCount, uint32_t columnCount) {
  for (int row = 0; row < rowCount; ++row) std::memcpy(output[row], input[row], columnCount * sizeof(Sample));
}

void copyBlockRow(BlockRow input, BlockRow output, uint32_t blockCount) {
  std::memcpy(output, input, blockCount * sizeof(CoefBlock));
}

} // namespace codec
