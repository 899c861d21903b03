// SPDX-License-Identifier: MIT
// The head shared by encoder and decoder sessions, their lifecycle,
// table allocation and small utilities.
#pragma once

#include <cstddef>

#include "codec/common/error_manager.h"
#include "codec/common/types.h"

namespace codec {

struct MemoryManager;

constexpr int kStateDestroyed = 0;   // after destroySession
constexpr int kCStateStart = 100;    // encoder idle
constexpr int kCStateScanning = 101; // encoder pixel input (no entry here)
constexpr int kCStateRawOk = 102;    // encoder raw input (no entry here)
constexpr int kCStateWrCoefs = 103;  // encoder writing coefficients

// Both session records begin with these fields, in this order.
struct SessionCommon {
  ErrorManager* errorManager; // set by the caller before create
  MemoryManager* memory;      // the session's memory manager, or null
  ProgressMonitor* progress;  // progress callback record, or null
  void* clientData;           // for the application; never read here
  bool isDecoder;             // true in a decoder session
  int32_t state;              // global state code
};

// Create steps 1-4 and the memory manager: version and size checks, clearing.
void createSession(SessionCommon* session, int version, size_t givenSize, size_t ownSize, bool isDecoder);
void abortSession(SessionCommon* session);
void destroySession(SessionCommon* session);

QuantTable* allocQuantTable(SessionCommon* session);
HuffTable* allocHuffTable(SessionCommon* session);
// Fills the session's DC (isDc) or AC slot `tableNo` with a T.81 Annex K table.
HuffTable* standardHuffTable(SessionCommon* session, bool isDc, int tableNo);

int32_t divRoundUp(int32_t a, int32_t b);
int32_t roundUp(int32_t a, int32_t b);
void copySampleRows(SampleRows input, SampleRows output, int rowCount, uint32_t columnCount);
void copyBlockRow(BlockRow input, BlockRow output, uint32_t blockCount);

} // namespace codec
