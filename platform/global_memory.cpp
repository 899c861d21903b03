// SPDX-License-Identifier: MIT
// Movable global memory blocks on the heap.
#include "platform/global_memory.h"

#include <cstdlib>
#include <new>

namespace platform {

// A handle points at this record; the bytes live in a separate allocation.
struct GlobalBlock {
  size_t size;         // bytes as requested
  int lockCount;       // outstanding locks
  unsigned char* data; // the zero-filled bytes
};

GlobalHandle globalAllocZeroed(size_t size) {
  auto* block = new (std::nothrow) GlobalBlock{size, 0, nullptr};
  if (block == nullptr) return nullptr;
  // A zero-byte request still allocates one byte, so a null data pointer always means failure;
  // size stays 0 for globalSize.
  block->data = static_cast<unsigned char*>(std::calloc(size == 0 ? 1 : size, 1));
  if (block->data == nullptr) {
    delete block;
    return nullptr;
  }
  return block;
}

void* globalLock(GlobalHandle handle) {
  if (handle == nullptr) return nullptr;
  ++handle->lockCount;
  return handle->data;
}

// An unlock without a lock returns false and leaves the count at 0; true means other locks are
// still outstanding.
bool globalUnlock(GlobalHandle handle) {
  if (handle == nullptr || handle->lockCount == 0) return false;
  return --handle->lockCount > 0;
}

void globalFree(GlobalHandle handle) {
  if (handle == nullptr) return;
  std::free(handle->data);
  delete handle;
}

size_t globalSize(GlobalHandle handle) { return handle == nullptr ? 0 : handle->size; }

} // namespace platform
