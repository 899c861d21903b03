// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "codec/common/memory_budget.h"
#include "codec/common/memory_manager.h"
#include "support/codec_errors.h"

namespace codec {
namespace {

using testsupport::DecoderSession;
using testsupport::fatalCode;

constexpr uint32_t kRows = 24;  // rows of the test arrays
constexpr uint32_t kWidth = 2;  // blocks (or samples x 64) per row
constexpr uint32_t kAccess = 8; // maximum access height

struct Access {
  uint32_t start;
  uint32_t count;
  bool writable;
};

// Runs the accesses on a fresh realized block array; returns the fatal code
// of the last one (or -1), after filling every written row with 1s.
int runBlockAccesses(bool preZero, const std::vector<Access>& accesses, bool realize = true) {
  DecoderSession d;
  SessionCommon* s = &d.session;
  BlockArray a = s->memory->requestVirtBlockArray(s, kPoolImage, preZero, kWidth, kRows, kAccess);
  if (realize) s->memory->realizeVirtArrays(s);
  int code = -1;
  for (const Access& x : accesses) {
    code = fatalCode([&] {
      BlockRows rows = s->memory->accessVirtBlockArray(s, a, x.start, x.count, x.writable);
      for (uint32_t r = 0; r < x.count; ++r) {
        if (x.writable) {
          for (uint32_t b = 0; b < kWidth; ++b) std::fill(rows[r][b], rows[r][b] + kDctSize2, Coef{1});
        }
      }
    });
    if (code != -1) break;
  }
  return code;
}

TEST(VirtualArrays, AccessRules) {
  struct Case {
    const char* what;
    bool preZero;
    std::vector<Access> accesses;
    int code; // of the last access, -1 for success
    bool realize = true;
  } cases[] = {
      {"read unwritten rows of a pre-zero array", true, {{0, 8, false}}, -1},
      {"read unwritten rows without pre-zero", false, {{0, 8, false}}, kBadVirtualAccess},
      {"write rows 16..23 before rows 0..15", true, {{16, 8, true}}, kBadVirtualAccess},
      {"write in order", false, {{0, 8, true}, {8, 8, true}, {16, 8, true}}, -1},
      {"read what was written", false, {{0, 8, true}, {0, 8, false}, {4, 4, false}}, -1},
      {"read past what was written", false, {{0, 8, true}, {4, 8, false}}, kBadVirtualAccess},
      {"overlapping write extends", false, {{0, 8, true}, {4, 8, true}, {0, 8, false}, {8, 4, false}}, -1},
      {"access taller than declared", true, {{0, 9, false}}, kBadVirtualAccess},
      {"access past the last row", true, {{20, 5, false}}, kBadVirtualAccess},
      {"start far past the end", true, {{0xFFFFFFF0u, 8, false}}, kBadVirtualAccess},
      {"read ahead then write in order", true, {{16, 8, false}, {0, 8, true}, {8, 8, true}}, -1},
      {"access before realization", true, {{0, 8, false}}, kBadVirtualAccess, false},
      {"empty access at the written end", false, {{0, 8, true}, {8, 0, false}}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(runBlockAccesses(c.preZero, c.accesses, c.realize), c.code) << c.what;
}

TEST(VirtualArrays, PreZeroClearsOnlyUnwrittenRows) {
  DecoderSession d;
  SessionCommon* s = &d.session;
  BlockArray a = s->memory->requestVirtBlockArray(s, kPoolImage, true, kWidth, kRows, kAccess);
  SampleArray p = s->memory->requestVirtSampleArray(s, kPoolImage, true, 5, 4, 2);
  s->memory->realizeVirtArrays(s);
  // Storage is not zero before first use: dirty it behind the manager's back.
  BlockRows all = s->memory->accessVirtBlockArray(s, a, 0, 8, true);
  for (uint32_t r = 0; r < 8; ++r) std::memset(all[r], 0x55, kWidth * sizeof(CoefBlock));
  BlockRows again = s->memory->accessVirtBlockArray(s, a, 4, 8, false);
  EXPECT_EQ(again[0][0][0], 0x5555); // row 4 was written: kept
  EXPECT_EQ(again[4][1][63], 0);     // row 8 never written: zero
  SampleRows samples = s->memory->accessVirtSampleArray(s, p, 2, 2, false);
  EXPECT_EQ(samples[1][4], 0);
  samples = s->memory->accessVirtSampleArray(s, p, 0, 2, true);
  samples[0][0] = 9;
  EXPECT_EQ(s->memory->accessVirtSampleArray(s, p, 0, 2, false)[0][0], 9);
}

TEST(VirtualArrays, OnlyInTheImagePoolAndForgottenWhenItIsFreed) {
  DecoderSession d;
  SessionCommon* s = &d.session;
  EXPECT_EQ(fatalCode([&] { s->memory->requestVirtBlockArray(s, kPoolPermanent, true, 1, 1, 1); }), kBadPoolId);
  EXPECT_EQ(d.errors.msgParm.i[0], kPoolPermanent);
  EXPECT_EQ(fatalCode([&] { s->memory->requestVirtSampleArray(s, kPoolPermanent, true, 1, 1, 1); }), kBadPoolId);
  s->memory->requestVirtBlockArray(s, kPoolImage, true, 1000, 1000, 1);
  abortSession(s);
  long before = memorySpaceAllocated(s);
  s->memory->realizeVirtArrays(s); // the request went with the pool
  EXPECT_EQ(memorySpaceAllocated(s), before);
}

TEST(VirtualArrays, RealizeTwiceKeepsEarlierStorage) {
  DecoderSession d;
  SessionCommon* s = &d.session;
  BlockArray a = s->memory->requestVirtBlockArray(s, kPoolImage, false, 1, 2, 2);
  s->memory->realizeVirtArrays(s);
  BlockRows first = s->memory->accessVirtBlockArray(s, a, 0, 2, true);
  first[1][0][5] = 3;
  s->memory->requestVirtSampleArray(s, kPoolImage, false, 4, 4, 4);
  s->memory->realizeVirtArrays(s);
  EXPECT_EQ(s->memory->accessVirtBlockArray(s, a, 0, 2, false)[1][0][5], 3);
}

// Arrays of 16 rows x 1 block, access height 8: 2,048 bytes each.
TEST(VirtualArrays, MemoryLimit) {
  struct Case {
    long headroom; // limit less what the session holds, less what the arrays need
    int code;
  } cases[] = {{0, -1}, {1000, -1}, {-1, kNoBackingStore}, {-2048, kNoBackingStore}};
  for (const Case& c : cases) {
    DecoderSession d;
    SessionCommon* s = &d.session;
    s->memory->requestVirtBlockArray(s, kPoolImage, true, 1, 16, 8);
    s->memory->requestVirtBlockArray(s, kPoolImage, true, 1, 16, 8);
    // The control records came from the image pool: the limit counts them.
    s->memory->maxMemoryToUse = memorySpaceAllocated(s) + 2 * 16 * 128 + c.headroom;
    EXPECT_EQ(fatalCode([&] { s->memory->realizeVirtArrays(s); }), c.code) << c.headroom;
  }
}

TEST(VirtualArrays, JpegMemLimitApplies) {
  setenv("JPEGMEM", "20", 1); // 20,000 bytes
  DecoderSession d;
  unsetenv("JPEGMEM");
  SessionCommon* s = &d.session;
  s->memory->requestVirtBlockArray(s, kPoolImage, true, 10, 100, 8); // 128,000 bytes
  EXPECT_EQ(fatalCode([&] { s->memory->realizeVirtArrays(s); }), kNoBackingStore);
  EXPECT_STREQ(d.errors.messageTable[kNoBackingStore], "Backing store not supported");
  // The refusal is explained with what the arrays needed and the budget.
  EXPECT_GT(memoryRefused(s), 128000);
  EXPECT_EQ(arraysRefusedText(s, pixelSize(80, 800)), tooLargeText("80x800 pixels", uint64_t(memoryRefused(s)), 20000));
  EXPECT_EQ(tooLargeText("65500x65500 pixels", 12875000000, 3221000000),
            "Image is too large: 65500x65500 pixels need 12875 MB of memory, more than the budget of 3221 MB "
            "(JPEGMEM sets it)");
}

} // namespace
} // namespace codec
