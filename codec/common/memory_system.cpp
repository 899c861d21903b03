// The system allocation layer: the C heap, no backing store.
#include "codec/common/memory_system.h"

#include <cstdlib>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/common/session.h"

namespace codec {

void* getSmall(SessionCommon*, size_t size) { return std::malloc(size); }

void freeSmall(SessionCommon*, void* object, size_t) { std::free(object); }

void* getLarge(SessionCommon*, size_t size) { return std::malloc(size); }

// calloc: large blocks come as fresh pages that the system zeroes only when first touched.
void* getLargeZeroed(SessionCommon*, size_t size) { return std::calloc(1, size); }

void freeLarge(SessionCommon*, void* object, size_t) { std::free(object); }

long memAvailable(SessionCommon* session, long, long maxNeeded, long alreadyAllocated) {
  long limit = session->memory->maxMemoryToUse;
  return limit != 0 ? limit - alreadyAllocated : maxNeeded;
}

void openBackingStore(SessionCommon* session, BackingStoreInfo*, long) { fatal(session, kNoBackingStore); }

long memInit(SessionCommon*) { return 0; }

void memTerm(SessionCommon*) {}

} // namespace codec
