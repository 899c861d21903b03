// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "codec/common/data_source.h"
#include "support/codec_errors.h"

namespace codec {
namespace {

using testsupport::DecoderSession;
using testsupport::fatalCode;

constexpr size_t kBuf = kFileBufferSize;       // bytes of one file read
constexpr long kWin = static_cast<long>(kBuf); // the same, as a skip length

// Byte i of a test file: a pattern that tells offsets apart.
uint8_t patternByte(size_t i) { return static_cast<uint8_t>(i ^ (i >> 8) ^ (i >> 16)); }

// A temporary file holding `size` pattern bytes, positioned at its start.
struct TempFile {
  explicit TempFile(size_t size) : file(std::tmpfile()) {
    for (size_t i = 0; i < size; ++i) std::fputc(patternByte(i), file);
    std::rewind(file);
  }
  ~TempFile() { std::fclose(file); }
  std::FILE* file;
};

// Counts the refills of the session's source.
bool (*originalFill)(DecompressSession*) = nullptr;
int fills = 0;
bool countingFill(DecompressSession* session) {
  ++fills;
  return originalFill(session);
}
void countFills(DecompressSession* session) {
  originalFill = session->source->fillInputBuffer;
  session->source->fillInputBuffer = countingFill;
  fills = 0;
}

bool isInsertedEoi(const DataSource* src) {
  return src->bytesInBuffer == 2 && src->nextInputByte[0] == 0xFF && src->nextInputByte[1] == 0xD9;
}

TEST(FileSource, EmptyFileIsFatalOnTheFirstFill) {
  DecoderSession d;
  TempFile f(0);
  stdioSource(&d.session, f.file);
  EXPECT_EQ(d.session.source->bytesInBuffer, 0u);
  EXPECT_EQ(d.session.source->nextInputByte, nullptr);
  d.session.source->initSource(&d.session);
  EXPECT_EQ(fatalCode([&] { d.session.source->fillInputBuffer(&d.session); }), kInputEmpty);
}

// Fills until the data end, then twice more: each extra fill supplies an EOI
// and counts a warning, of which only the first is written.
TEST(FileSource, FillsInBlocksThenSuppliesEoiWithWarnings) {
  struct Case {
    size_t size;
    std::vector<size_t> counts; // bytes of each real fill
  } cases[] = {{1, {1}},       {100, {100}},          {kBuf - 1, {kBuf - 1}},
               {kBuf, {kBuf}}, {kBuf + 1, {kBuf, 1}}, {2 * kBuf, {kBuf, kBuf}}};
  for (const Case& c : cases) {
    DecoderSession d;
    TempFile f(c.size);
    stdioSource(&d.session, f.file);
    DataSource* src = d.session.source;
    src->initSource(&d.session);
    size_t offset = 0;
    for (size_t count : c.counts) {
      EXPECT_TRUE(src->fillInputBuffer(&d.session));
      ASSERT_EQ(src->bytesInBuffer, count) << c.size;
      EXPECT_EQ(src->nextInputByte[count - 1], patternByte(offset + count - 1));
      offset += count;
    }
    EXPECT_EQ(d.errors.numWarnings, 0) << c.size;
    for (int extra = 1; extra <= 2; ++extra) {
      EXPECT_TRUE(src->fillInputBuffer(&d.session));
      EXPECT_TRUE(isInsertedEoi(src)) << c.size;
      EXPECT_EQ(d.errors.numWarnings, extra);
    }
    EXPECT_EQ(d.errors.written, "Premature end of JPEG file\n");
  }
}

constexpr long kEmpty = -1;
constexpr long kAtEoi = -2;

TEST(FileSource, SkipsAcrossRefills) {
  struct Case {
    size_t fileSize;
    size_t consumed; // of the first window (one buffer) before the skip
    long skip;
    int refills;
    int warnings;
    long offsetAfter; // file offset of nextInputByte; kEmpty: window used up; kAtEoi: inside an EOI
  } cases[] = {
      {5 * kBuf, kBuf - 100, 2 * kWin + 1808, 3, 0, 3 * kWin + 1708}, // window of 100 bytes
      {5 * kBuf, kBuf - 100, 100, 0, 0, kEmpty},                      // exactly the window
      {5 * kBuf, kBuf - 100, 101, 1, 0, kWin + 1},
      {5 * kBuf, 0, 0, 0, 0, 0},
      {5 * kBuf, 10, -5, 0, 0, 10},
      {100, 0, 105, 3, 3, kAtEoi}, // past the end: eats inserted EOIs
  };
  for (const Case& c : cases) {
    DecoderSession d;
    TempFile f(c.fileSize);
    stdioSource(&d.session, f.file);
    DataSource* src = d.session.source;
    src->initSource(&d.session);
    src->fillInputBuffer(&d.session);
    src->nextInputByte += c.consumed;
    src->bytesInBuffer -= c.consumed;
    countFills(&d.session);
    src->skipInputData(&d.session, c.skip);
    EXPECT_EQ(fills, c.refills) << c.skip;
    EXPECT_EQ(d.errors.numWarnings, c.warnings) << c.skip;
    if (c.offsetAfter == kEmpty) {
      EXPECT_EQ(src->bytesInBuffer, 0u);
    } else if (c.offsetAfter == kAtEoi) {
      EXPECT_EQ(src->bytesInBuffer, 1u);
      EXPECT_EQ(src->nextInputByte[0], 0xD9);
    } else {
      ASSERT_GT(src->bytesInBuffer, 0u);
      EXPECT_EQ(src->nextInputByte[0], patternByte(static_cast<size_t>(c.offsetAfter))) << c.skip;
    }
  }
}

TEST(MemorySource, WholeBufferThenEoiWithWarnings) {
  DecoderSession d;
  EXPECT_EQ(fatalCode([&] { memorySource(&d.session, nullptr, 10); }), kInputEmpty);
  const uint8_t data[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(fatalCode([&] { memorySource(&d.session, data, 0); }), kInputEmpty);
  memorySource(&d.session, data, sizeof data);
  DataSource* src = d.session.source;
  src->initSource(&d.session);
  EXPECT_EQ(src->nextInputByte, data);
  EXPECT_EQ(src->bytesInBuffer, 5u);
  src->skipInputData(&d.session, 8); // 5 real bytes, then EOIs
  EXPECT_EQ(d.errors.numWarnings, 2);
  EXPECT_EQ(src->bytesInBuffer, 1u);
  EXPECT_TRUE(src->fillInputBuffer(&d.session));
  EXPECT_TRUE(isInsertedEoi(src));
  EXPECT_EQ(d.errors.numWarnings, 3);
  src->termSource(&d.session);
}

// Records are reused for the same kind and never taken over by the other kind.
TEST(DataSource, SwitchingKindsOnOneSession) {
  DecoderSession d;
  TempFile f(kBuf + 904);
  const uint8_t data[3] = {7, 8, 9};
  stdioSource(&d.session, f.file);
  DataSource* fileRecord = d.session.source;
  stdioSource(&d.session, f.file);
  EXPECT_EQ(d.session.source, fileRecord);
  memorySource(&d.session, data, sizeof data);
  DataSource* memoryRecord = d.session.source;
  EXPECT_NE(memoryRecord, fileRecord);
  memorySource(&d.session, data, 2);
  EXPECT_EQ(d.session.source, memoryRecord);
  EXPECT_EQ(d.session.source->bytesInBuffer, 2u);
  stdioSource(&d.session, f.file);
  DataSource* src = d.session.source;
  EXPECT_NE(src, memoryRecord);
  src->initSource(&d.session);
  EXPECT_TRUE(src->fillInputBuffer(&d.session));
  EXPECT_EQ(src->bytesInBuffer, kBuf);
  EXPECT_EQ(src->nextInputByte[kBuf - 1], patternByte(kBuf - 1));
  // A source of the caller's own is replaced, not overwritten.
  DataSource own{};
  d.session.source = &own;
  memorySource(&d.session, data, sizeof data);
  EXPECT_NE(d.session.source, &own);
  EXPECT_EQ(own.nextInputByte, nullptr);
}

} // namespace
} // namespace codec
