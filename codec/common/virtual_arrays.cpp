// SPDX-License-Identifier: MIT
// Whole-image virtual arrays: requested while modules are set up, realized
// together, then accessed by row ranges.  This system has no backing store,
// so a realized array always holds all of its rows in memory.
#include <climits>
#include <cstring>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager_private.h"

namespace codec {
namespace {

constexpr long kNoLimitHeights = 1000000000; // allowed minimum heights when everything fits

// Bytes of one row of each kind of array.
size_t rowBytes(const VirtSampleArrayControl* a) { return a->unitsPerRow * sizeof(Sample); }
size_t rowBytes(const VirtBlockArrayControl* a) { return a->unitsPerRow * kBlockBytes; }

// a * b, or LONG_MAX when that does not fit.
long saturatingProduct(uint64_t a, uint64_t b) {
  uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product) || product > static_cast<uint64_t>(LONG_MAX)) return LONG_MAX;
  return static_cast<long>(product);
}

long saturatingSum(long a, long b) { return a > LONG_MAX - b ? LONG_MAX : a + b; }

template <typename Control>
Control* requestArray(SessionCommon* session, Control*& list, int pool, bool preZero, uint32_t unitsPerRow,
                      uint32_t rowCount, uint32_t maxAccess) {
  if (pool != kPoolImage) fatal(session, kBadPoolId, {pool});
  auto* array = static_cast<Control*>(session->memory->allocSmall(session, kPoolImage, sizeof(Control)));
  std::memset(static_cast<void*>(array), 0, sizeof(Control));
  array->rowsInArray = rowCount;
  array->unitsPerRow = unitsPerRow;
  array->maxAccess = maxAccess;
  array->preZero = preZero;
  array->next = list;
  list = array;
  return array;
}

// Step 1 of realization: space per minimum height and the space of all rows.
template <typename Control>
void addSpace(const Control* list, long& perMinHeight, long& maximum) {
  for (const Control* a = list; a != nullptr; a = a->next) {
    if (a->memBuffer != nullptr) continue;
    perMinHeight = saturatingSum(perMinHeight, saturatingProduct(a->maxAccess, rowBytes(a)));
    maximum = saturatingSum(maximum, saturatingProduct(a->rowsInArray, rowBytes(a)));
  }
}

// Step 3: storage for every array of one list that has none yet.
// Pre-zeroed arrays take zero-filled storage, so that the rows need no
// clearing when first accessed.
template <typename Control, typename Alloc>
void realizeList(SessionCommon* session, Control* list, long allowedHeights, Alloc alloc, Alloc allocZeroed) {
  for (Control* a = list; a != nullptr; a = a->next) {
    if (a->memBuffer != nullptr) continue;
    uint32_t step = a->maxAccess == 0 ? 1 : a->maxAccess;
    long minHeights = a->rowsInArray == 0 ? 0 : (a->rowsInArray - 1) / step + 1;
    if (minHeights > allowedHeights) {
      long total = saturatingProduct(a->rowsInArray, rowBytes(a));
      openBackingStore(session, &a->bStoreInfo, total);
    }
    a->rowsInMem = a->rowsInArray;
    a->zeroFilled = a->preZero;
    a->memBuffer = (a->zeroFilled ? allocZeroed : alloc)(session, kPoolImage, a->unitsPerRow, a->rowsInMem);
    a->rowsPerChunk = managerOf(session)->lastRowsPerChunk;
    a->curStartRow = 0;
    a->firstUndefRow = 0;
    a->dirty = false;
  }
}

// The access rules shared by both kinds of array.
template <typename Control>
auto accessArray(SessionCommon* session, Control* a, uint32_t startRow, uint32_t rowCount, bool writable)
    -> decltype(a->memBuffer) {
  uint64_t endRow = static_cast<uint64_t>(startRow) + rowCount;
  if (a == nullptr || endRow > a->rowsInArray || rowCount > a->maxAccess || a->memBuffer == nullptr)
    fatal(session, kBadVirtualAccess);
  if (startRow < a->curStartRow || endRow > static_cast<uint64_t>(a->curStartRow) + a->rowsInMem)
    fatal(session, kVirtualBug); // only a backing store could move the window
  if (a->firstUndefRow < endRow) {
    uint32_t undefRow = a->firstUndefRow;
    if (undefRow < startRow) {
      if (writable) fatal(session, kBadVirtualAccess); // rows would be skipped
      undefRow = startRow;
    }
    if (writable) a->firstUndefRow = static_cast<uint32_t>(endRow);
    if (a->preZero) {
      if (!a->zeroFilled)
        for (uint64_t row = undefRow; row < endRow; ++row)
          std::memset(a->memBuffer[row - a->curStartRow], 0, rowBytes(a));
    } else if (!writable) {
      fatal(session, kBadVirtualAccess); // rows never written
    }
  }
  if (writable) a->dirty = true;
  return a->memBuffer + (startRow - a->curStartRow);
}

} // namespace

SampleArray requestVirtSampleArray(SessionCommon* session, int pool, bool preZero, uint32_t samplesPerRow,
                                   uint32_t rowCount, uint32_t maxAccess) {
  return requestArray(session, managerOf(session)->virtSampleList, pool, preZero, samplesPerRow, rowCount, maxAccess);
}

BlockArray requestVirtBlockArray(SessionCommon* session, int pool, bool preZero, uint32_t blocksPerRow,
                                 uint32_t rowCount, uint32_t maxAccess) {
  return requestArray(session, managerOf(session)->virtBlockList, pool, preZero, blocksPerRow, rowCount, maxAccess);
}

void realizeVirtArrays(SessionCommon* session) {
  MemoryManagerImpl* mem = managerOf(session);
  long perMinHeight = 0;
  long maximum = 0;
  addSpace(mem->virtSampleList, perMinHeight, maximum);
  addSpace(mem->virtBlockList, perMinHeight, maximum);
  if (perMinHeight <= 0) return;
  long available = memAvailable(session, perMinHeight, maximum, mem->totalSpaceAllocated);
  long allowedHeights = kNoLimitHeights;
  if (available < maximum) {
    // With no backing store the arrays must fit whole: refuse before any is allocated.
    mem->bytesRefused = saturatingSum(mem->totalSpaceAllocated, maximum);
    allowedHeights = 0;
  }
  realizeList(session, mem->virtSampleList, allowedHeights, mem->allocSampleArray, &allocZeroedSampleArray);
  realizeList(session, mem->virtBlockList, allowedHeights, mem->allocBlockArray, &allocZeroedBlockArray);
}

SampleRows accessVirtSampleArray(SessionCommon* session, SampleArray array, uint32_t startRow, uint32_t rowCount,
                                 bool writable) {
  return accessArray(session, array, startRow, rowCount, writable);
}

BlockRows accessVirtBlockArray(SessionCommon* session, BlockArray array, uint32_t startRow, uint32_t rowCount,
                               bool writable) {
  return accessArray(session, array, startRow, rowCount, writable);
}

} // namespace codec
