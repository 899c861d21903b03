// SPDX-License-Identifier: MIT
// The system allocation layer: the C heap, no backing store.
#include "codec/common/memory_system.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

#include "codec/common/error_manager.h"
#include "codec/common/memory_budget.h"
#include "codec/common/memory_manager.h"
#include "codec/common/session.h"

namespace codec {

void* getSmall(SessionCommon*, size_t size) { return std::malloc(size); }

void freeSmall(SessionCommon*, void* object, size_t) { std::free(object); }

void* getLarge(SessionCommon*, size_t size) { return std::malloc(size); }

namespace {

constexpr size_t kHugePageBytes = size_t{2} << 20;      // transparent huge page size on x86-64 and arm64
constexpr size_t kHugePageMinimum = 4 * kHugePageBytes; // smaller blocks keep ordinary pages

// Asks for huge pages over the whole huge pages inside a block: one page
// fault then maps 2 MB instead of 4 KB. Only a hint; failure is harmless.
void adviseHugePages(void* block, size_t size) {
#if defined(MADV_HUGEPAGE)
  if (block == nullptr || size < kHugePageMinimum) return;
  const auto start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const uintptr_t end = (start + size) & ~(kHugePageBytes - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

} // namespace

// calloc: large blocks come as fresh pages that the system zeroes only when first touched.
void* getLargeZeroed(SessionCommon*, size_t size) {
  void* block = std::calloc(1, size);
  adviseHugePages(block, size);
  return block;
}

void freeLarge(SessionCommon*, void* object, size_t) { std::free(object); }

long memAvailable(SessionCommon* session, long, long maxNeeded, long alreadyAllocated) {
  long limit = session->memory->maxMemoryToUse;
  return limit != 0 ? limit - alreadyAllocated : maxNeeded;
}

void openBackingStore(SessionCommon* session, BackingStoreInfo*, long) { fatal(session, kNoBackingStore); }

// Without a limit a header that claims a huge image would have its arrays
// allocated and filled, however little data follows: the default is a share
// of the machine's memory ("JPEGMEM" replaces it; "JPEGMEM=0" lifts it).
long memInit(SessionCommon*) { return defaultMemoryBudget(); }

void memTerm(SessionCommon*) {}

} // namespace codec
