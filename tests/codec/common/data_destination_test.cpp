// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "codec/common/data_source.h"
#include "support/codec_errors.h"

namespace codec {
namespace {

using testsupport::EncoderSession;
using testsupport::fatalCode;

constexpr size_t kBuf = kFileBufferSize; // bytes of one file write

// Mixing i * 7 with i >> 8 makes the byte depend on both the low and the high bits, so shifted
// data shows up. For example, i = 256 gives 1793, which truncates to 1.
uint8_t patternByte(size_t i) { return static_cast<uint8_t>(i * 7 + (i >> 8)); }

// Counts calls of the session's emptyOutputBuffer.
bool (*originalEmpty)(CompressSession*) = nullptr;
int empties = 0;
bool countingEmpty(CompressSession* session) {
  ++empties;
  return originalEmpty(session);
}
// Call this after initDestination. It saves the installed handler, wraps it, and zeroes the count.
// Because the state is global, only one session can be counted at a time.
void countEmpties(CompressSession* session) {
  originalEmpty = session->destination->emptyOutputBuffer;
  session->destination->emptyOutputBuffer = countingEmpty;
  empties = 0;
}

// Writes bytes [from, to) of the pattern the way the encoder does.
void writeBytes(CompressSession* session, size_t from, size_t to) {
  // Like the encoder, it flushes only when the next byte finds no room. A final buffer that is
  // partly or exactly full is therefore left for termDestination to write.
  DataDestination* dest = session->destination;
  for (size_t i = from; i < to; ++i) {
    if (dest->freeInBuffer == 0) {
      ASSERT_TRUE(dest->emptyOutputBuffer(session));
    }
    *dest->nextOutputByte++ = patternByte(i);
    --dest->freeInBuffer;
  }
}

std::vector<uint8_t> contents(std::FILE* file) {
  std::vector<uint8_t> bytes;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  return bytes;
}

TEST(FileDestination, WritesFullBuffersThenTheRest) {
  struct Case {
    size_t size;
    int empties;
  } cases[] = {{0, 0}, {1, 0}, {kBuf, 0}, {kBuf + 1, 1}, {2 * kBuf + 1, 2}, {2 * kBuf + kBuf / 2, 2}};
  for (const Case& c : cases) {
    EncoderSession e;
    std::FILE* file = std::tmpfile();
    stdioDestination(&e.session, file);
    e.session.destination->initDestination(&e.session);
    EXPECT_EQ(e.session.destination->freeInBuffer, kBuf);
    // The counter is installed after initDestination, so only flushes caused by writeBytes are
    // counted.
    countEmpties(&e.session);
    writeBytes(&e.session, 0, c.size);
    e.session.destination->termDestination(&e.session);
    EXPECT_EQ(empties, c.empties) << c.size;
    std::vector<uint8_t> bytes = contents(file);
    ASSERT_EQ(bytes.size(), c.size);
    for (size_t i = 0; i < c.size; ++i) ASSERT_EQ(bytes[i], patternByte(i)) << i;
    std::fclose(file);
  }
}

// /dev/full accepts the open and fails every write.
TEST(FileDestination, ShortWritesAreFatal) {
  std::FILE* probe = std::fopen("/dev/full", "wb");
  if (probe == nullptr) GTEST_SKIP() << "no /dev/full";
  std::fclose(probe);
  struct Case {
    bool unbuffered; // the runtime passes each write straight on
    size_t size;
  } cases[] = {{true, kBuf + 1}, {true, 10}, {false, 10}, {false, kBuf + 904}};
  for (const Case& c : cases) {
    EncoderSession e;
    std::FILE* file = std::fopen("/dev/full", "wb");
    if (c.unbuffered) std::setvbuf(file, nullptr, _IONBF, 0);
    stdioDestination(&e.session, file);
    e.session.destination->initDestination(&e.session);
    int code = fatalCode([&] {
      writeBytes(&e.session, 0, c.size);
      e.session.destination->termDestination(&e.session);
    });
    EXPECT_EQ(code, kFileWrite) << c.size;
    // A fatal write error must leave no text in the error output.
    EXPECT_EQ(e.errors.written.size(), 0u);
    std::fclose(file);
  }
}

TEST(MemoryDestination, GrowsByDoublingAndReportsTheExactCount) {
  EncoderSession e;
  uint8_t* buffer = nullptr;
  size_t size = 0;
  memoryDestination(&e.session, &buffer, &size);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(size, 4096u);
  DataDestination* dest = e.session.destination;
  dest->initDestination(&e.session);
  std::vector<size_t> sizes;
  // Writing in 1000-byte steps crosses 4096 and then 8192, so the capacity doubles twice to reach
  // 16384.
  for (size_t written = 0; written < 10000; written += 1000) {
    writeBytes(&e.session, written, written + 1000);
    if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
    // After each growth, the caller's buffer and size must already describe the new allocation.
    EXPECT_EQ(buffer + size, dest->nextOutputByte + dest->freeInBuffer); // caller names the live buffer
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{4096, 8192, 16384}));
  dest->termDestination(&e.session);
  // After termDestination, the size reports the 10000 bytes written, not the 16384 of capacity.
  EXPECT_EQ(size, 10000u);
  for (size_t i = 0; i < size; ++i) ASSERT_EQ(buffer[i], patternByte(i)) << i;
  std::free(buffer);
}

// Ten bytes fit the caller's 10-byte array exactly, so it is kept. On the second pass, 25 bytes
// overflow it, and a new heap buffer replaces it, which the caller must free.
TEST(MemoryDestination, StartsInTheCallersBuffer) {
  EncoderSession e;
  uint8_t own[10];
  uint8_t* buffer = own;
  size_t size = sizeof own;
  memoryDestination(&e.session, &buffer, &size);
  writeBytes(&e.session, 0, 10);
  e.session.destination->termDestination(&e.session);
  EXPECT_EQ(buffer, own);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(own[9], patternByte(9));
  // Again on the same session, past the caller's buffer.
  memoryDestination(&e.session, &buffer, &size);
  writeBytes(&e.session, 0, 25);
  e.session.destination->termDestination(&e.session);
  ASSERT_NE(buffer, own);
  EXPECT_EQ(size, 25u);
  for (size_t i = 0; i < size; ++i) ASSERT_EQ(buffer[i], patternByte(i)) << i;
  std::free(buffer);
}

TEST(MemoryDestination, RejectsNullPointers) {
  EncoderSession e;
  uint8_t* buffer = nullptr;
  size_t size = 0;
  // Each null argument is fatal with kBufferSize and leaves the caller's buffer pointer untouched.
  EXPECT_EQ(fatalCode([&] { memoryDestination(&e.session, nullptr, &size); }), kBufferSize);
  EXPECT_EQ(fatalCode([&] { memoryDestination(&e.session, &buffer, nullptr); }), kBufferSize);
  EXPECT_EQ(buffer, nullptr);
}

// Records are reused for the same kind and never taken over by the other kind.
TEST(DataDestination, SwitchingKindsOnOneSession) {
  EncoderSession e;
  std::FILE* file = std::tmpfile();
  stdioDestination(&e.session, file);
  DataDestination* fileRecord = e.session.destination;
  stdioDestination(&e.session, file);
  // A second stdioDestination call reuses the existing file record.
  EXPECT_EQ(e.session.destination, fileRecord);
  uint8_t* buffer = nullptr;
  size_t size = 0;
  memoryDestination(&e.session, &buffer, &size);
  DataDestination* memoryRecord = e.session.destination;
  EXPECT_NE(memoryRecord, fileRecord);
  writeBytes(&e.session, 0, 5000);
  e.session.destination->termDestination(&e.session);
  EXPECT_EQ(size, 5000u);
  std::free(buffer);
  stdioDestination(&e.session, file);
  // Returning to a file gives a record other than the memory one; whether it is the first file
  // record is not checked.
  EXPECT_NE(e.session.destination, memoryRecord);
  e.session.destination->initDestination(&e.session);
  writeBytes(&e.session, 0, 5000);
  e.session.destination->termDestination(&e.session);
  // The file holds exactly 5000 bytes: the memory destination's 5000 bytes never reached it.
  std::vector<uint8_t> bytes = contents(file);
  ASSERT_EQ(bytes.size(), 5000u);
  EXPECT_EQ(bytes[4999], patternByte(4999));
  std::fclose(file);
}

} // namespace
} // namespace codec
