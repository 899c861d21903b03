// SPDX-License-Identifier: MIT
// The memory manager: permanent and image pools, 2-D arrays, and the
// manager's own creation and destruction.  Virtual arrays: virtual_arrays.cpp.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "codec/common/error_manager.h"
#include "codec/common/memory_budget.h"
#include "codec/common/memory_manager_private.h"

namespace codec {
namespace {

constexpr size_t kFirstPoolSlop[kNumPools] = {1600, 16000}; // reserve of a pool's first small block
constexpr size_t kExtraPoolSlop[kNumPools] = {0, 5000};     // reserve of every later small block
constexpr size_t kMinSlop = 50;                             // smallest reserve worth asking for
constexpr long kThousand = 1000;                            // "JPEGMEM" unit without suffix
constexpr long kMillion = 1000000;                          // "JPEGMEM" unit with suffix m or M

// Rounds up to a multiple of kAlignUnit with a mask, which works because the unit is a power of
// two: 13 gives (13 + 7) & ~7 = 16.
constexpr size_t alignUp(size_t size) { return (size + kAlignUnit - 1) & ~(kAlignUnit - 1); }

void checkPool(SessionCommon* session, int pool) {
  // Any pool id other than 0 or 1 is fatal, checked before a list is indexed by it.
  if (pool < 0 || pool >= kNumPools) fatal(session, kBadPoolId, {pool});
}

void* allocSmall(SessionCommon* session, int pool, size_t size) {
  MemoryManagerImpl* mem = managerOf(session);
  // The size is bounded before rounding, so alignUp cannot wrap, and header, size and reserve can
  // be kept within kMaxAllocChunk.
  if (size > kMaxObjectSize) fatal(session, kOutOfMemory, {1});
  size = alignUp(size);
  checkPool(session, pool);
  SmallBlockHeader* prev = nullptr;
  SmallBlockHeader* block = mem->smallList[pool];
  // The first block in list order with enough room left serves the object.
  while (block != nullptr && block->bytesLeft < size) { // first fit
    prev = block;
    block = block->next;
  }
  if (block == nullptr) {
    // A pool's first block gets the larger reserve (1600 or 16000 bytes) and later blocks get 0 or
    // 5000, so further small objects can be carved without a new system allocation.
    size_t slop = prev == nullptr ? kFirstPoolSlop[pool] : kExtraPoolSlop[pool];
    // Caps the reserve so the block stays within kMaxAllocChunk; size <= kMaxObjectSize keeps this
    // subtraction from going below zero.
    size_t room = kMaxAllocChunk - kHeaderSize - size;
    if (slop > room) slop = room;
    for (;;) {
      block = static_cast<SmallBlockHeader*>(getSmall(session, kHeaderSize + size + slop));
      if (block != nullptr) break;
      // A failed allocation halves the reserve and retries: 16000 goes to 8000, 4000 … 62, and
      // then 31 is under kMinSlop, which is fatal; a reserve of 0 is fatal at the first failure.
      slop /= 2;
      if (slop < kMinSlop) fatal(session, kOutOfMemory, {2});
    }
    // The count includes header and reserve, matching what freePool later subtracts.
    mem->totalSpaceAllocated += static_cast<long>(kHeaderSize + size + slop);
    block->next = nullptr;
    block->bytesUsed = 0;
    block->bytesLeft = static_cast<uint32_t>(size + slop);
    if (prev == nullptr)
      mem->smallList[pool] = block;
    else
      prev->next = block;
  }
  // Objects follow one another after the header; because every size is a multiple of kAlignUnit,
  // each object starts at a multiple of it past the header.
  char* object = reinterpret_cast<char*>(block) + kHeaderSize + block->bytesUsed;
  block->bytesUsed += static_cast<uint32_t>(size);
  block->bytesLeft -= static_cast<uint32_t>(size);
  return object;
}

// A large object, zero-filled when `zeroed`.
void* allocLargeObject(SessionCommon* session, int pool, size_t size, bool zeroed) {
  // Each large object is its own system allocation with its own header and is pushed on the front
  // of its pool's list; kMaxObjectSize keeps its size within the header's uint32 field.
  MemoryManagerImpl* mem = managerOf(session);
  if (size > kMaxObjectSize) fatal(session, kOutOfMemory, {3});
  size = alignUp(size);
  checkPool(session, pool);
  auto* object = static_cast<LargeBlockHeader*>(zeroed ? getLargeZeroed(session, size + kHeaderSize)
                                                       : getLarge(session, size + kHeaderSize));
  if (object == nullptr) fatal(session, kOutOfMemory, {4});
  mem->totalSpaceAllocated += static_cast<long>(size + kHeaderSize);
  object->next = mem->largeList[pool];
  object->size = static_cast<uint32_t>(size);
  object->unused = 0;
  mem->largeList[pool] = object;
  return reinterpret_cast<char*>(object) + kHeaderSize;
}

void* allocLarge(SessionCommon* session, int pool, size_t size) { return allocLargeObject(session, pool, size, false); }

// A table of rowCount row pointers over chunks of rows of rowBytes each,
// every chunk as large as the largest object allows; zero-filled when `zeroed`.
template <typename Row>
Row* allocRows(SessionCommon* session, int pool, size_t rowBytes, uint32_t rowCount, bool zeroed) {
  // Rows are grouped into chunks no larger than one object: rowBytes 100,000,000 gives 999,999,984
  // / 100,000,000 = 9 rows per chunk, so 20 rows take chunks of 9, 9 and 2. Rows of zero width all
  // share one chunk.
  MemoryManagerImpl* mem = managerOf(session);
  size_t rowsPerChunk = rowBytes == 0 ? SIZE_MAX : kMaxObjectSize / rowBytes;
  // A single row larger than the largest object cannot be placed.
  if (rowsPerChunk == 0) fatal(session, kWidthOverflow);
  if (rowsPerChunk >= rowCount) rowsPerChunk = rowCount;
  mem->lastRowsPerChunk = static_cast<uint32_t>(rowsPerChunk);
  // The row-pointer table must fit in one small object; the product is checked in 64 bits so it
  // cannot wrap before allocSmall sees it.
  if (static_cast<uint64_t>(rowCount) * sizeof(Row) > kMaxObjectSize) fatal(session, kOutOfMemory, {1});
  auto* table = static_cast<Row*>(allocSmall(session, pool, rowCount * sizeof(Row)));
  for (uint32_t row = 0; row < rowCount;) {
    size_t rows = rowsPerChunk < rowCount - row ? rowsPerChunk : rowCount - row;
    auto* chunk = static_cast<char*>(allocLargeObject(session, pool, rows * rowBytes, zeroed));
    // Each row pointer is the chunk start plus its index times rowBytes; row advances together
    // with i, so the outer loop ends after the last chunk.
    for (size_t i = 0; i < rows; ++i, ++row) table[row] = reinterpret_cast<Row>(chunk + i * rowBytes);
  }
  return table;
}

SampleRows allocSampleArray(SessionCommon* session, int pool, uint32_t samplesPerRow, uint32_t rowCount) {
  return allocRows<SampleRow>(session, pool, samplesPerRow * sizeof(Sample), rowCount, false);
}

BlockRows allocBlockArray(SessionCommon* session, int pool, uint32_t blocksPerRow, uint32_t rowCount) {
  return allocRows<BlockRow>(session, pool, blocksPerRow * kBlockBytes, rowCount, false);
}

// Closes the backing store of every virtual array of one list that has one open.
template <typename Control>
void closeBackingStores(SessionCommon* session, Control* list) {
  for (Control* a = list; a != nullptr; a = a->next) {
    if (a->bStoreOpen) {
      a->bStoreOpen = false;
      a->bStoreInfo.closeBackingStore(session, &a->bStoreInfo);
    }
  }
}

void freePool(SessionCommon* session, int pool) {
  MemoryManagerImpl* mem = managerOf(session);
  checkPool(session, pool);
  // Only the image pool holds the virtual-array lists: their open backing stores are closed and
  // the lists are dropped before the pool's storage is released.
  if (pool == kPoolImage) {
    closeBackingStores(session, mem->virtSampleList);
    closeBackingStores(session, mem->virtBlockList);
    mem->virtSampleList = nullptr;
    mem->virtBlockList = nullptr;
  }
  for (LargeBlockHeader* object = mem->largeList[pool]; object != nullptr;) {
    // next is read before the object is freed, because it lives in the header being freed.
    LargeBlockHeader* next = object->next;
    size_t space = object->size + kHeaderSize;
    freeLarge(session, object, space);
    mem->totalSpaceAllocated -= static_cast<long>(space);
    object = next;
  }
  mem->largeList[pool] = nullptr;
  for (SmallBlockHeader* block = mem->smallList[pool]; block != nullptr;) {
    SmallBlockHeader* next = block->next;
    // bytesUsed + bytesLeft still equals size + reserve from creation, so exactly what allocSmall
    // added is subtracted here.
    size_t space = kHeaderSize + block->bytesUsed + block->bytesLeft;
    freeSmall(session, block, space);
    mem->totalSpaceAllocated -= static_cast<long>(space);
    block = next;
  }
  mem->smallList[pool] = nullptr;
}

// Frees both pools and the manager itself.
void selfDestruct(SessionCommon* session) {
  // Frees the image pool first, then the permanent pool; the manager record is freed only after
  // that because freePool reads it, and memTerm runs once the session no longer points to the
  // record.
  for (int pool = kNumPools - 1; pool >= kPoolPermanent; --pool) freePool(session, pool);
  freeSmall(session, session->memory, sizeof(MemoryManagerImpl));
  session->memory = nullptr;
  memTerm(session);
}

// "JPEGMEM": a decimal number of thousands of bytes, or of millions when the
// character right after it is m or M.  Values too large saturate; negative or
// unreadable values leave the limit alone.
void readMemoryLimit(MemoryManagerImpl* mem) {
  const char* text = std::getenv("JPEGMEM");
  if (text == nullptr) return;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10); // saturates instead of overflowing
  // No digits or a negative number keep the default; "0" sets 0, which means no limit.
  if (end == text || value < 0) return;
  long unit = (*end == 'm' || *end == 'M') ? kMillion : kThousand;
  long limit = 0;
  // The value is in thousands or millions of bytes: "2000" gives 2,000,000 and "300m" gives
  // 300,000,000; a product too large for long becomes LONG_MAX.
  mem->maxMemoryToUse = __builtin_mul_overflow(value, unit, &limit) ? LONG_MAX : limit;
}

} // namespace

void initMemoryManager(SessionCommon* session) {
  session->memory = nullptr;
  // memInit supplies the default limit before any memory is taken; if the record cannot be
  // allocated, memTerm undoes that before the fatal error.
  long defaultLimit = memInit(session);
  auto* mem = static_cast<MemoryManagerImpl*>(getSmall(session, sizeof(MemoryManagerImpl)));
  if (mem == nullptr) {
    memTerm(session);
    fatal(session, kOutOfMemory, {0});
  }
  // Zeroing empties both pool lists and both array lists and clears bytesRefused before first use.
  std::memset(static_cast<void*>(mem), 0, sizeof(MemoryManagerImpl));
  mem->allocSmall = allocSmall;
  mem->allocLarge = allocLarge;
  mem->allocSampleArray = allocSampleArray;
  mem->allocBlockArray = allocBlockArray;
  mem->requestVirtSampleArray = requestVirtSampleArray;
  mem->requestVirtBlockArray = requestVirtBlockArray;
  mem->realizeVirtArrays = realizeVirtArrays;
  mem->accessVirtSampleArray = accessVirtSampleArray;
  mem->accessVirtBlockArray = accessVirtBlockArray;
  mem->freePool = freePool;
  mem->selfDestruct = selfDestruct;
  mem->maxAllocChunk = kMaxAllocChunk;
  mem->maxMemoryToUse = defaultLimit;
  mem->totalSpaceAllocated = sizeof(MemoryManagerImpl);
  session->memory = mem;
  // JPEGMEM overrides the system default, and the share then divides whichever applies:
  // JPEGMEM=4000m with 4 sharers leaves 4,000,000,000 / 4 = 1,000,000,000 bytes per session.
  readMemoryLimit(mem);
  mem->maxMemoryToUse /= memoryBudgetSharers(); // 0, no limit, stays 0
}

SampleRows allocZeroedSampleArray(SessionCommon* session, int pool, uint32_t samplesPerRow, uint32_t rowCount) {
  return allocRows<SampleRow>(session, pool, samplesPerRow * sizeof(Sample), rowCount, true);
}

BlockRows allocZeroedBlockArray(SessionCommon* session, int pool, uint32_t blocksPerRow, uint32_t rowCount) {
  return allocRows<BlockRow>(session, pool, blocksPerRow * kBlockBytes, rowCount, true);
}

long memorySpaceAllocated(SessionCommon* session) { return managerOf(session)->totalSpaceAllocated; }

long memoryRefused(SessionCommon* session) { return managerOf(session)->bytesRefused; }

} // namespace codec
