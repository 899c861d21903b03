// SPDX-License-Identifier: MIT
// Damaged headers: bytes of real files changed at random must end in a clean
// result or a codec error, never in a crash (the sanitizer build checks the
// memory accesses).
#include <gtest/gtest.h>

#include <cstdint>

#include "codec/common/memory_manager.h"
#include "support/decoder_harness.h"
#include "support/test_files.h"

namespace testsupport {
namespace {

using namespace codec;

// Offset just past the first SOS segment: the part the marker reader parses.
size_t headerEnd(const Bytes& file) {
  for (size_t i = 2; i + 3 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == 0xDA) return i + 2 + ((file[i + 2] << 8) | file[i + 3]);
  }
  return file.size();
}

TEST(HeaderMutation, DamagedHeadersFailCleanly) {
  constexpr int kMutantsPerFile = 400;
  constexpr long kMemoryLimit = 64L << 20;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  int failed = 0, read = 0;
  for (const char* name : {"ff420_17x17_q5.jpg", "gray_33x7_rst1.jpg", "h411_64x32.jpg"}) {
    const Bytes original = readFixture(name);
    ASSERT_FALSE(original.empty()) << name;
    const size_t end = headerEnd(original);
    for (int m = 0; m < kMutantsPerFile; ++m) {
      Bytes mutant = original;
      const int changes = 1 + static_cast<int>(next() >> 30);
      for (int c = 0; c < changes; ++c) {
        const size_t at = 2 + (next() >> 8) % (end - 2);
        mutant[at] = static_cast<uint8_t>(next() >> 24);
      }
      TestDecoder d(mutant);
      d->memory->maxMemoryToUse = kMemoryLimit; // a damaged size must not claim gigabytes
      try {
        if (readHeader(d.get(), true) == kHeaderOk) readCoefficients(d.get());
        ++read;
      } catch (const CodecError&) {
        ++failed;
      }
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(read, 0);
}

} // namespace
} // namespace testsupport
