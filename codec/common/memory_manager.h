// SPDX-License-Identifier: MIT
// Memory pools, 2-D arrays and whole-image virtual arrays.
#pragma once

#include <cstddef>

#include "codec/common/types.h"

namespace codec {

struct SessionCommon;

constexpr int kPoolPermanent = 0; // lives from create to destroy
constexpr int kPoolImage = 1;     // freed by finish and abort
constexpr int kNumPools = 2;
constexpr long kMaxAllocChunk = 1000000000; // largest system allocation

struct MemoryManager {
  void* (*allocSmall)(SessionCommon* session, int pool, size_t size);
  void* (*allocLarge)(SessionCommon* session, int pool, size_t size);
  SampleRows (*allocSampleArray)(SessionCommon* session, int pool, uint32_t samplesPerRow, uint32_t rowCount);
  BlockRows (*allocBlockArray)(SessionCommon* session, int pool, uint32_t blocksPerRow, uint32_t rowCount);
  SampleArray (*requestVirtSampleArray)(SessionCommon* session, int pool, bool preZero, uint32_t samplesPerRow,
                                        uint32_t rowCount, uint32_t maxAccess);
  BlockArray (*requestVirtBlockArray)(SessionCommon* session, int pool, bool preZero, uint32_t blocksPerRow,
                                      uint32_t rowCount, uint32_t maxAccess);
  void (*realizeVirtArrays)(SessionCommon* session);
  SampleRows (*accessVirtSampleArray)(SessionCommon* session, SampleArray array, uint32_t startRow, uint32_t rowCount,
                                      bool writable);
  BlockRows (*accessVirtBlockArray)(SessionCommon* session, BlockArray array, uint32_t startRow, uint32_t rowCount,
                                    bool writable);
  void (*freePool)(SessionCommon* session, int pool);
  void (*selfDestruct)(SessionCommon* session);
  long maxMemoryToUse; // bytes the session may hold when arrays are realized; 0 = no limit
  long maxAllocChunk;  // informational: kMaxAllocChunk
};

// Installs a new manager in session->memory (called by create).
void initMemoryManager(SessionCommon* session);

// Bytes the session's manager holds from the system, its own record included.
long memorySpaceAllocated(SessionCommon* session);

// Bytes the session would have held had its last refused realization of
// whole-image arrays gone through (what it held plus the arrays); 0 when
// none was refused.
long memoryRefused(SessionCommon* session);

} // namespace codec
