// SPDX-License-Identifier: MIT
// Movable global memory blocks: the handles in which display bitmaps travel
// between the loader, the document and the clipboard.
#pragma once

#include <cstddef>

namespace platform {

struct GlobalBlock;
using GlobalHandle = GlobalBlock*; // null = no block

// A zero-filled block of `size` bytes, unlocked; null when memory is short.
GlobalHandle globalAllocZeroed(size_t size);
// The block's bytes, valid until the matching unlock; null for a null handle.
void* globalLock(GlobalHandle handle);
// Ends one lock; false once no lock remains (or for a null handle).
bool globalUnlock(GlobalHandle handle);
// Releases the block and its bytes; a null handle is ignored.
void globalFree(GlobalHandle handle);
// Size in bytes as allocated; 0 for a null handle.
size_t globalSize(GlobalHandle handle);

} // namespace platform
