// SPDX-License-Identifier: MIT
// Private state of the memory manager, shared by its two source files
// (memory_manager.cpp: pools and 2-D arrays; virtual_arrays.cpp).
#pragma once

#include <cstdint>

#include "codec/common/memory_manager.h"
#include "codec/common/memory_system.h"
#include "codec/common/session.h"

namespace codec {

constexpr size_t kAlignUnit = 8;                                // every object size is a multiple of this
constexpr size_t kHeaderSize = 16;                              // block and large-object header
constexpr size_t kMaxObjectSize = kMaxAllocChunk - kHeaderSize; // 999,999,984 bytes
constexpr size_t kBlockBytes = sizeof(CoefBlock);               // one block of coefficients: 128 bytes

static_assert((kAlignUnit & (kAlignUnit - 1)) == 0, "alignment unit must be a power of two");
static_assert(kMaxAllocChunk % kAlignUnit == 0, "largest allocation must be a multiple of the alignment unit");
static_assert(kBlockBytes == 128, "a CoefBlock is 64 16-bit coefficients");

// Header of a pool block that small objects are carved from; data follows.
struct SmallBlockHeader {
  SmallBlockHeader* next; // next block of the pool's list
  uint32_t bytesUsed;     // bytes handed out so far
  uint32_t bytesLeft;     // bytes still free after them
};

// Header of one large object; data follows.
struct LargeBlockHeader {
  LargeBlockHeader* next; // next object of the pool's list
  uint32_t size;          // bytes of the object, header excluded
  uint32_t unused;        // always 0
};

static_assert(sizeof(SmallBlockHeader) == kHeaderSize && sizeof(LargeBlockHeader) == kHeaderSize,
              "headers keep the data after them 16-byte aligned");

// Control record of a whole-image virtual array of rows of type Row.
template <typename Rows, typename Self>
struct VirtArrayControl {
  Rows memBuffer;              // row-pointer table of the in-memory rows; null until realized
  uint32_t rowsInArray;        // rows in the whole array
  uint32_t unitsPerRow;        // samples or blocks per row
  uint32_t maxAccess;          // most rows one access may ask for
  uint32_t rowsInMem;          // rows held in memory
  uint32_t rowsPerChunk;       // rows per allocation chunk of memBuffer
  uint32_t curStartRow;        // first row held in memory
  uint32_t firstUndefRow;      // first row never written
  bool preZero;                // rows read before being written are zero
  bool zeroFilled;             // the storage came zero-filled: rows never written need no clearing
  bool dirty;                  // memory rows were written since they were loaded
  bool bStoreOpen;             // a backing store is open (never in this system)
  Self* next;                  // next array of the same kind
  BackingStoreInfo bStoreInfo; // the backing store, when open
};

struct VirtSampleArrayControl : VirtArrayControl<SampleRows, VirtSampleArrayControl> {};
struct VirtBlockArrayControl : VirtArrayControl<BlockRows, VirtBlockArrayControl> {};

struct MemoryManagerImpl : MemoryManager {
  SmallBlockHeader* smallList[kNumPools]; // small blocks of each pool, oldest first
  LargeBlockHeader* largeList[kNumPools]; // large objects of each pool, newest first
  VirtSampleArrayControl* virtSampleList; // requested sample arrays, newest first
  VirtBlockArrayControl* virtBlockList;   // requested block arrays, newest first
  long totalSpaceAllocated;               // bytes obtained from the system
  long bytesRefused;                      // what the last refused realization would have held, or 0
  uint32_t lastRowsPerChunk;              // chunking of the last 2-D array made
};

inline MemoryManagerImpl* managerOf(SessionCommon* session) { return static_cast<MemoryManagerImpl*>(session->memory); }

// allocSampleArray and allocBlockArray over zero-filled storage (memory_manager.cpp).
SampleRows allocZeroedSampleArray(SessionCommon* session, int pool, uint32_t samplesPerRow, uint32_t rowCount);
BlockRows allocZeroedBlockArray(SessionCommon* session, int pool, uint32_t blocksPerRow, uint32_t rowCount);

// Virtual-array operations (virtual_arrays.cpp).
SampleArray requestVirtSampleArray(SessionCommon* session, int pool, bool preZero, uint32_t samplesPerRow,
                                   uint32_t rowCount, uint32_t maxAccess);
BlockArray requestVirtBlockArray(SessionCommon* session, int pool, bool preZero, uint32_t blocksPerRow,
                                 uint32_t rowCount, uint32_t maxAccess);
void realizeVirtArrays(SessionCommon* session);
SampleRows accessVirtSampleArray(SessionCommon* session, SampleArray array, uint32_t startRow, uint32_t rowCount,
                                 bool writable);
BlockRows accessVirtBlockArray(SessionCommon* session, BlockArray array, uint32_t startRow, uint32_t rowCount,
                               bool writable);

} // namespace codec
