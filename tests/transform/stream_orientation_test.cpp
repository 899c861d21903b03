// SPDX-License-Identifier: MIT
// Orientations streamed from the source's entropy-coded data (its MCUs
// indexed, decoded again where each output row needs them) against the
// whole-image path: the same bytes and the same messages on every kind,
// sampling, odd size and restart interval, on one thread and two, and on
// every fixture and file of the fuzz corpus; which sources stream at all is
// a table of its own. (That the output shows the source turned is the
// orientation driver tests' part, judged by ffmpeg.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/encoder/compress_session.h"
#include "support/jpeg_coefficients.h"
#include "support/test_files.h"
#include "transform/driver_support.h"
#include "transform/indexed_source.h"

namespace {

using testsupport::fixturePath;
using transform::TransformKind;
using Bytes = std::vector<uint8_t>;

const TransformKind kKinds[] = {transform::TransformFlipH,     transform::TransformFlipV,
                                transform::TransformTranspose, transform::TransformTransverse,
                                transform::TransformRot90,     transform::TransformRot180,
                                transform::TransformRot270};

// How a call is made: the whole-image path, or streamed on one thread or two.
enum Form { kWhole, kOneThread, kTwoThreads };

// What one driver call gave: its result, the file and what it said.
struct Outcome {
  int result = -1;
  Bytes output;
  std::vector<std::string> messages;
  std::vector<std::string> notes;
  int warnings = 0;
};

struct Call {
  TransformKind kind;
  bool crop;                      // a frame inside the image, given in the output's orientation
  transform::CodingMethod coding; // the output's
  bool acceptDamaged;
};

Outcome orient(const std::string& source, const std::string& out, const Call& c, Form form) {
  testsupport::writeFileBytes(out, {});
  transform::DriverLog log;
  transform::WriteOptions options;
  options.log = &log;
  options.quiet = true;
  options.coding = c.coding;
  options.acceptDamaged = c.acceptDamaged;
  options.wholeImage = form == kWhole;
  options.threads = form == kTwoThreads ? 2 : 1;
  transform::TransformSpec spec;
  spec.kind = c.kind;
  spec.crop = c.crop;
  spec.region = {8, 16, 40, 24};
  Outcome outcome;
  outcome.result = transform::transformJpegFile(source.c_str(), out.c_str(), spec, "", options);
  outcome.output = testsupport::readFileBytes(out);
  for (const transform::DriverLogEntry& entry : log.messages) outcome.messages.push_back(entry.text);
  outcome.notes = log.notes;
  outcome.warnings = log.warnings;
  return outcome;
}

// Whether the source's MCUs can be indexed for streaming (the driver's own test).
bool streams(const std::string& source, bool everyMcu, long memoryBudget = 0) {
  transform::DriverLog log;
  transform::WriteOptions quiet;
  quiet.log = &log;
  quiet.quiet = true;
  quiet.memoryBudget = memoryBudget;
  transform::DriverCall call(source.c_str(), nullptr, "", &quiet);
  try {
    transform::openSource(call, source.c_str());
    codec::readHeader(&call.base, true);
    transform::IndexedSource indexed;
    return indexed.open(call, everyMcu);
  } catch (const transform::DriverFailure&) {
    return false;
  }
}

void expectSame(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(a.result, b.result);
  EXPECT_TRUE(a.output == b.output) << "outputs differ: " << a.output.size() << " and " << b.output.size() << " bytes";
  EXPECT_EQ(a.messages, b.messages);
  EXPECT_EQ(a.notes, b.notes);
  EXPECT_EQ(a.warnings, b.warnings);
}

// A fixture written again by our encoder with restart markers every
// `interval` MCUs (negative: every -interval MCU rows).
std::string withRestarts(const testsupport::ScratchDir& dir, const char* fixture, int interval) {
  testsupport::TranscodeSettings settings;
  settings.adjust = [interval](codec::CompressSession* encoder) {
    if (interval > 0) encoder->restartInterval = uint32_t(interval);
    if (interval < 0) encoder->restartInRows = -interval;
  };
  const std::string path = dir.path("rst" + std::to_string(interval) + "-" + fixture);
  testsupport::writeFileBytes(path, testsupport::transcodeInMemory(testsupport::readFixture(fixture), settings));
  return path;
}

// Every kind on 4:2:0, 4:2:2, 4:4:4 and grey sources of odd sizes (partial
// edge iMCUs, trimmed where an axis is mirrored and kept where not), with
// restart intervals of none, 1 and 3 MCUs and a row; whole and a frame;
// the codings in turn.
TEST(StreamedOrientation, EqualsTheWholeImagePathOnEveryKindSamplingSizeAndRestartInterval) {
  testsupport::ScratchDir dir;
  const char* const fixtures[] = {"ff420_227x149_q31.jpg", "ff420_17x17_q5.jpg", "ff422_100x75_q8.jpg",
                                  "ff422_33x7_q4.jpg",     "ff444_17x17_q2.jpg", "ff444_100x75_q10.jpg",
                                  "gray_100x75.jpg",       "gray_17x17.jpg"};
  const std::string out = dir.path("out.jpg");
  int turn = 0;
  for (const char* fixture : fixtures) {
    for (int interval : {0, 1, 3, -1}) {
      const std::string source = interval == 0 ? fixturePath(fixture) : withRestarts(dir, fixture, interval);
      for (const bool everyMcu : {false, true}) EXPECT_TRUE(streams(source, everyMcu)) << source;
      for (const TransformKind kind : kKinds) {
        const Call call{kind, turn % 2 == 1,
                        turn % 3 == 0 ? transform::CodingMethod::Same : transform::CodingMethod::Huffman, false};
        ++turn;
        SCOPED_TRACE(std::string(fixture) + ", restart " + std::to_string(interval) + ", kind " +
                     std::to_string(int(kind)) + (call.crop ? ", frame" : ""));
        const Outcome whole = orient(source, out, call, kWhole);
        expectSame(orient(source, out, call, kOneThread), whole);
        expectSame(orient(source, out, call, kTwoThreads), whole);
      }
    }
  }
}

// Damaged, truncated, hostile and odd files: whatever the whole path says
// and writes, the streamed call says and writes (most damaged files are
// read whole after the index pass met the damage; the rest stream).
TEST(StreamedOrientation, WritesTheWholeImagePathsBytesOnEveryFixtureAndCorpusFile) {
  testsupport::ScratchDir dir;
  const std::vector<std::string> files = testsupport::fixtureAndCorpusFiles(dir);
  ASSERT_GT(files.size(), 150u);
  const std::string out = dir.path("out.jpg");
  const Call calls[] = {
      {transform::TransformRot90, false, transform::CodingMethod::Same, false},
      {transform::TransformRot180, true, transform::CodingMethod::Huffman, true},
      {transform::TransformTransverse, false, transform::CodingMethod::Optimized, true},
  };
  int streamed = 0;
  for (size_t i = 0; i < files.size(); i++) {
    const Call& call = calls[i % std::size(calls)];
    SCOPED_TRACE(files[i] + ", kind " + std::to_string(int(call.kind)));
    if (streams(files[i], true)) ++streamed;
    expectSame(orient(files[i], out, call, i % 2 == 0 ? kOneThread : kTwoThreads), orient(files[i], out, call, kWhole));
  }
  // The comparison means something only if many calls did stream.
  EXPECT_GT(streamed, 30);
}

// The fixture with one byte of its entropy-coded data changed (a quarter from its end).
std::string corrupted(const testsupport::ScratchDir& dir, const char* fixture) {
  Bytes bytes = testsupport::readFixture(fixture);
  bytes[bytes.size() * 3 / 4] ^= 0x5A;
  const std::string path = dir.path(std::string("bad-") + fixture);
  testsupport::writeFileBytes(path, bytes);
  return path;
}

TEST(StreamedOrientation, StreamsOnlySourcesItCanDecodeAgainExactly) {
  testsupport::ScratchDir dir;
  const char* const baseline = "ff420_100x75_q2.jpg";
  testsupport::TranscodeSettings progressive, arithmetic;
  progressive.progressive = true;
  arithmetic.arithmetic = true;
  const std::string progressiveFile = dir.path("progressive.jpg"), arithmeticFile = dir.path("arithmetic.jpg");
  testsupport::writeFileBytes(progressiveFile,
                              testsupport::transcodeInMemory(testsupport::readFixture(baseline), progressive));
  testsupport::writeFileBytes(arithmeticFile,
                              testsupport::transcodeInMemory(testsupport::readFixture(baseline), arithmetic));
  Bytes cut = testsupport::readFixture(baseline);
  cut.resize(cut.size() * 3 / 4);
  const std::string cutFile = dir.path("cut.jpg");
  testsupport::writeFileBytes(cutFile, cut);
  const struct {
    const char* name;
    std::string source;
    long memoryBudget;
    bool streams;
  } cases[] = {
      {"baseline", fixturePath(baseline), 0, true},
      {"restart markers", fixturePath("h420_48x40_rst5.jpg"), 0, true},
      {"grey", fixturePath("gray_33x7_rst1.jpg"), 0, true},
      {"progressive", progressiveFile, 0, false},
      {"arithmetic coding", arithmeticFile, 0, false},
      {"cut short", cutFile, 0, false},
      {"corrupt data", corrupted(dir, baseline), 0, false},
      {"a comment after the scan", testsupport::withBeforeEoi(dir, baseline, {0xFF, 0xFE, 0x00, 0x04, 'h', 'i'}), 0,
       false},
      {"a memory budget below the file and its index", fixturePath(baseline), 4096, false},
  };
  for (const auto& c : cases) EXPECT_EQ(streams(c.source, true, c.memoryBudget), c.streams) << c.name;
}

} // namespace
