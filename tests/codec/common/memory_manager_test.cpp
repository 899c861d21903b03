// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "codec/common/memory_budget.h"
#include "codec/common/memory_manager.h"
#include "support/codec_errors.h"

namespace codec {
namespace {

using testsupport::DecoderSession;
using testsupport::EncoderSession;
using testsupport::fatalCode;

// Bytes each pool block adds for its header, as counted by memorySpaceAllocated.
constexpr long kHeader = 16;

char* small(SessionCommon* s, int pool, size_t size) {
  return static_cast<char*>(s->memory->allocSmall(s, pool, size));
}

TEST(MemoryManager, CreateCountsOnlyTheManagerRecord) {
  EncoderSession e;
  EXPECT_GT(memorySpaceAllocated(&e.session), 0);
  EXPECT_EQ(e.session.memory->maxAllocChunk, 1000000000);
}

// Sizes round up to multiples of 8 and follow each other in one block: the two 1-byte requests
// take 8 each and 9 takes 16, so e sits 16 past c.
TEST(MemoryManager, SmallObjectsAreRoundedTo8AndShareBlocks) {
  DecoderSession d;
  SessionCommon* s = &d.session;
  char* a = small(s, kPoolImage, 1);
  char* b = small(s, kPoolImage, 1);
  char* c = small(s, kPoolImage, 9);
  char* e = small(s, kPoolImage, 8);
  EXPECT_EQ(b - a, 8);
  EXPECT_EQ(c - b, 8);
  EXPECT_EQ(e - c, 16);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
}

// First block: 16 + size + 16,000 (image) or 1,600 (permanent); later blocks
// of the permanent pool have no reserve, of the image pool 5,000.
TEST(MemoryManager, PoolReserves) {
  // Image pool example: one byte takes 16 + 8 + 16,000 = 16,024 bytes, and a second request of
  // exactly 16,000 fills that block. A further 24 bytes then open a new block of 16 + 24 + 5,000 =
  // 5,040.
  struct Case {
    int pool;
    long firstSlop;
    long laterSlop;
  } cases[] = {{kPoolPermanent, 1600, 0}, {kPoolImage, 16000, 5000}};
  for (const Case& c : cases) {
    DecoderSession d;
    SessionCommon* s = &d.session;
    long base = memorySpaceAllocated(s);
    char* first = small(s, c.pool, 1);
    EXPECT_EQ(memorySpaceAllocated(s) - base, kHeader + 8 + c.firstSlop) << c.pool;
    char* fill = small(s, c.pool, static_cast<size_t>(c.firstSlop)); // exactly the reserve: same block
    EXPECT_EQ(fill - first, 8);
    long before = memorySpaceAllocated(s);
    char* next = small(s, c.pool, 24);
    EXPECT_EQ(memorySpaceAllocated(s) - before, kHeader + 24 + c.laterSlop) << c.pool;
    // The first block is full, so the new object cannot follow fill.
    EXPECT_NE(next, fill + c.firstSlop);
    // Freeing the pool returns all of its blocks, bringing the total back to base.
    s->memory->freePool(s, c.pool);
    EXPECT_EQ(memorySpaceAllocated(s), base);
  }
}

TEST(MemoryManager, FirstFitReusesRoomInOlderBlocks) {
  DecoderSession d;
  SessionCommon* s = &d.session;
  // The first block has room for 2,600 bytes. The 2,000-byte request does not fit the 1,600 left
  // and takes a second block, yet the later 1,600-byte request is placed in the first block's
  // remainder.
  char* a = small(s, kPoolPermanent, 1000); // first block: 1000 + 1600
  small(s, kPoolPermanent, 2000);           // does not fit: second block
  char* c = small(s, kPoolPermanent, 1600); // fits the first block's rest
  EXPECT_EQ(c, a + 1000);
}

TEST(MemoryManager, LargeObjectsAndLimits) {
  DecoderSession d;
  SessionCommon* s = &d.session;
  long base = memorySpaceAllocated(s);
  // 1001 rounds to 1008, plus the 16-byte header.
  void* big = s->memory->allocLarge(s, kPoolImage, 1001);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 8, 0u);
  EXPECT_EQ(memorySpaceAllocated(s) - base, 1008 + kHeader);
  struct Case {
    bool large;
    int pool;
    size_t size;
    int code;
    int parm;
  } cases[] = {
      {false, kPoolImage, 999999985, kOutOfMemory, 1},
      {true, kPoolImage, 999999985, kOutOfMemory, 3},
      {false, 2, 8, kBadPoolId, 2},
      {true, -1, 8, kBadPoolId, -1},
  };
  // 999,999,985 is one byte over the largest object, 1,000,000,000 less the 16-byte header. The
  // first parameter reads 1 for a small request and 3 for a large one, and a bad pool id is itself
  // the parameter.
  for (const Case& c : cases) {
    int code = fatalCode([&] {
      if (c.large)
        s->memory->allocLarge(s, c.pool, c.size);
      else
        s->memory->allocSmall(s, c.pool, c.size);
    });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(d.errors.msgParm.i[0], c.parm);
  }
  EXPECT_EQ(fatalCode([&] { s->memory->freePool(s, 2); }), kBadPoolId);
}

// For the width check at the end: 999,999,984 / 128 + 1 = 7,812,500 blocks, which need
// 1,000,000,000 bytes per row, over the 999,999,984-byte limit.
TEST(MemoryManager, TwoDimensionalArrays) {
  DecoderSession d;
  SessionCommon* s = &d.session;
  SampleRows rows = s->memory->allocSampleArray(s, kPoolImage, 13, 5);
  for (int r = 0; r < 5; ++r) std::memset(rows[r], r, 13);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(rows[r][12], r);
  BlockRows blocks = s->memory->allocBlockArray(s, kPoolImage, 3, 4);
  blocks[3][2][63] = -7;
  EXPECT_EQ(blocks[3][2][63], -7);
  // Rows of a block array are contiguous: one row start is three 128-byte blocks after the
  // previous one.
  EXPECT_EQ(reinterpret_cast<char*>(blocks[1]) - reinterpret_cast<char*>(blocks[0]), 3 * 128);
  EXPECT_EQ(s->memory->allocSampleArray(s, kPoolImage, 0, 0) != nullptr, true);
  // A row wider than the largest object cannot be made.
  EXPECT_EQ(fatalCode([&] { s->memory->allocBlockArray(s, kPoolImage, 999999984 / 128 + 1, 1); }), kWidthOverflow);
}

TEST(MemoryManager, DestroyAfterAbortFreesEverything) {
  EncoderSession e;
  SessionCommon* s = &e.session;
  small(s, kPoolPermanent, 100);
  s->memory->allocLarge(s, kPoolImage, 5000);
  // Aborting leaves permanent objects behind; destroy still frees them all and clears memory.
  abortSession(s);
  destroySession(s);
  EXPECT_EQ(s->memory, nullptr);
  EXPECT_EQ(s->state, kStateDestroyed);
}

// "JPEGMEM" in thousands of bytes, or millions with m/M; 0 lifts the limit;
// unreadable values and no variable leave the default budget.
TEST(MemoryManager, JpegMemLimit) {
  const long budget = defaultMemoryBudget();
  EXPECT_GE(budget, kMinimumMemoryBudget);
  struct Case {
    const char* value;
    long limit;
  } cases[] = {
      {"500", 500000},
      {"2m", 2000000},
      {"2M", 2000000},
      {"0", 0},
      {"7k", 7000},
      {" 12", 12000},
      {"abc", budget},
      {"", budget},
      {"-5", budget},
      {"99999999999999999999m", LONG_MAX},
      {"9223372036854775807", LONG_MAX},
  };
  for (const Case& c : cases) {
    // Each value is set before the session is made, since the limit is read at creation. The
    // 19-digit value in thousands overflows long and saturates at LONG_MAX, and a leading space is
    // accepted.
    setenv("JPEGMEM", c.value, 1);
    DecoderSession d;
    EXPECT_EQ(d.session.memory->maxMemoryToUse, c.limit) << '"' << c.value << '"';
  }
  // Removing the variable restores the default budget for the tests that follow.
  unsetenv("JPEGMEM");
  DecoderSession d;
  EXPECT_EQ(d.session.memory->maxMemoryToUse, budget);
}

} // namespace
} // namespace codec
