// SPDX-License-Identifier: MIT
// The system allocation layer below the memory manager.
#pragma once

#include <cstddef>

namespace codec {

struct SessionCommon;

// Descriptor of a temporary-file backing store for a virtual array.  This
// system has no backing store: no operation ever fills one.
struct BackingStoreInfo {
  void (*readBackingStore)(SessionCommon* session, BackingStoreInfo* info, void* buffer, long offset,
                           long count); // read count bytes at offset
  void (*writeBackingStore)(SessionCommon* session, BackingStoreInfo* info, void* buffer, long offset,
                            long count);                                     // write count bytes at offset
  void (*closeBackingStore)(SessionCommon* session, BackingStoreInfo* info); // release the store
  void* privateData;                                                         // the store's own state
};

void* getSmall(SessionCommon* session, size_t size);               // heap block, null on failure
void freeSmall(SessionCommon* session, void* object, size_t size); // releases a getSmall block
void* getLarge(SessionCommon* session, size_t size);               // heap block, null on failure
void* getLargeZeroed(SessionCommon* session, size_t size);         // zero-filled heap block, null on failure
void freeLarge(SessionCommon* session, void* object, size_t size); // releases a getLarge block
// Bytes that virtual arrays may still take: the limit less what is held, or maxNeeded without a limit.
long memAvailable(SessionCommon* session, long minNeeded, long maxNeeded, long alreadyAllocated);
// Raises "Backing store not supported": arrays always live wholly in memory.
[[noreturn]] void openBackingStore(SessionCommon* session, BackingStoreInfo* info, long totalBytesNeeded);
long memInit(SessionCommon* session); // default memory limit: defaultMemoryBudget()
void memTerm(SessionCommon* session); // nothing to release

} // namespace codec
