// SPDX-License-Identifier: MIT
// The streaming crop against the whole-image path: on every fixture and every
// file of the fuzz corpus the two write the same bytes and say the same
// things; which calls stream at all is a table of its own. (That the
// output shows the right region is the crop driver tests' part, judged by
// ffmpeg.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/test_files.h"
#include "transform/driver_support.h"

namespace {

using testsupport::fixturePath;
using transform::DriverLog;
using transform::WriteOptions;
using Bytes = std::vector<uint8_t>;

// A crop width or height of 0 stands for the image's own size. Both crop() and streams() read the
// header and put the real size in its place, so one table row asks for the full extent of whatever
// file it meets, whatever that file's size.
constexpr uint32_t kWhole = 0; // a crop size of 0: the whole image

// One row of the call table. It gives the frame in source pixels from the top-left corner, the
// output coding, which markers are copied, the comment text passed to cropJpegFile, and whether
// damage is accepted. The same row goes through streams() and through both crop paths.
struct CropCall {
  const char* name;
  uint32_t x, y, width, height; // width or height kWhole: the image's own
  transform::CodingMethod coding;
  transform::MarkerCopyMode copyMode;
  const char* comment;
  bool acceptDamaged;
};

// What one driver call gave: its result, the file and what it said.
struct Outcome {
  int result;
  Bytes output;
  std::vector<std::string> messages;
  std::vector<std::string> notes;
  // The log's warning count. The first test uses it to decide whether the streamed read stopped
  // before the whole read did.
  int warnings;
};

// The image's size from its header, 1x1 when it cannot be read (both paths then fail alike).
std::pair<uint32_t, uint32_t> imageSize(const std::string& source) {
  // The probe has a log of its own, so its messages never reach the log whose texts an Outcome
  // compares.
  WriteOptions quiet;
  DriverLog log;
  quiet.copyMode = transform::MarkerCopyMode::CopyNone;
  quiet.log = &log;
  quiet.quiet = true;
  transform::DriverCall call(source.c_str(), nullptr, "", &quiet);
  try {
    // If openSource or readHeader throws DriverFailure, the catch below answers 1x1.
    transform::openSource(call, source.c_str());
    codec::readHeader(&call.base, true);
    return {call.base.imageWidth, call.base.imageHeight};
  } catch (const transform::DriverFailure&) {
    return {1, 1};
  }
}

Outcome crop(const std::string& source, const std::string& out, const CropCall& c, bool wholeImage) {
  // The output is emptied first. Both paths reuse the same two paths for every file and row, so a
  // call that fails without writing leaves an empty file rather than the previous call's bytes.
  testsupport::writeFileBytes(out, {});
  DriverLog log;
  WriteOptions options;
  options.log = &log;
  options.quiet = true;
  options.acceptDamaged = c.acceptDamaged;
  options.wholeImage = wholeImage;
  options.coding = c.coding;
  options.copyMode = c.copyMode;
  // The size is read again for each call, because kWhole depends on the file. On a 100x75 fixture,
  // the "whole" rows become the frame {0, 0, 100, 75}.
  const auto [imageWidth, imageHeight] = imageSize(source);
  const uint32_t width = c.width == kWhole ? imageWidth : c.width;
  const uint32_t height = c.height == kWhole ? imageHeight : c.height;
  Outcome outcome;
  outcome.result = transform::cropJpegFile(source.c_str(), out.c_str(), {int(c.x), int(c.y), int(width), int(height)},
                                           c.comment, options);
  // The output is read whatever the result, so a failed call's leftover bytes are compared too.
  outcome.output = testsupport::readFileBytes(out);
  for (const transform::DriverLogEntry& entry : log.messages) outcome.messages.push_back(entry.text);
  outcome.notes = log.notes;
  outcome.warnings = log.warnings;
  return outcome;
}

// Whether the call would take the streaming path (the drivers' own test).
bool streams(const std::string& source, const CropCall& c, const WriteOptions& options) {
  DriverLog log;
  // Only the caller's other fields are kept. Coding and copy mode come from the row, and the log
  // and quiet flag are overwritten so nothing is printed.
  WriteOptions quiet = options;
  quiet.coding = c.coding;
  quiet.copyMode = c.copyMode;
  quiet.log = &log;
  quiet.quiet = true;
  transform::DriverCall call(source.c_str(), nullptr, "", &quiet);
  try {
    transform::openSource(call, source.c_str());
    codec::readHeader(&call.base, true);
    // The request mirrors a crop with no transform, from the top-left corner, with kWhole already
    // replaced by the header's size. requestTransform is given it before canStreamCrop is asked.
    transform::TransformRequest request{};
    request.kind = transform::TransformNone;
    request.cropX = c.x;
    request.cropY = c.y;
    request.cropWidth = c.width == kWhole ? call.base.imageWidth : c.width;
    request.cropHeight = c.height == kWhole ? call.base.imageHeight : c.height;
    request.cropWidthMode = request.cropHeightMode = 1;
    request.cropXMode = request.cropYMode = transform::FromStart;
    transform::requestTransform(&call.base, &request);
    return transform::canStreamCrop(call, request, quiet);
  } catch (const transform::DriverFailure&) {
    // A file whose header cannot be read counts as not streaming.
    return false;
  }
}

// Each coding method is tried on the whole image. The frames sit both off the 8-pixel grid (17,9
// and 33,17) and on it (16,8), all three copy modes used here appear, and damage is accepted both
// whole and framed.
const CropCall kCalls[] = {
    {"whole, standard tables", 0, 0, kWhole, kWhole, transform::CodingMethod::Huffman,
     transform::MarkerCopyMode::CopyAll, "", false},
    {"whole, arithmetic", 0, 0, kWhole, kWhole, transform::CodingMethod::Arithmetic, transform::MarkerCopyMode::CopyAll,
     "", false},
    {"whole, optimized tables", 0, 0, kWhole, kWhole, transform::CodingMethod::Optimized,
     transform::MarkerCopyMode::CopyAll, "", false},
    {"whole, as the source", 0, 0, kWhole, kWhole, transform::CodingMethod::Same, transform::MarkerCopyMode::CopyAll,
     "", false},
    {"inner frame, comments", 17, 9, 40, 30, transform::CodingMethod::Huffman, transform::MarkerCopyMode::CopyComments,
     "frame", false},
    {"lower right, arithmetic", 33, 17, 60, 50, transform::CodingMethod::Arithmetic,
     transform::MarkerCopyMode::CopyNone, "", false},
    {"inner frame, optimized", 16, 8, 50, 40, transform::CodingMethod::Optimized, transform::MarkerCopyMode::CopyAll,
     "", true},
    {"whole, damage accepted", 0, 0, kWhole, kWhole, transform::CodingMethod::Huffman,
     transform::MarkerCopyMode::CopyAll, "", true},
};

TEST(StreamingCrop, WritesTheWholeImagePathsBytesOnEveryFixtureAndCorpusFile) {
  testsupport::ScratchDir dir;
  const std::vector<std::string> files = testsupport::fixtureAndCorpusFiles(dir);
  // This guards against a missing corpus making the loops below pass with nothing checked.
  ASSERT_GT(files.size(), 150u);
  const std::string streamed = dir.path("streamed.jpg"), whole = dir.path("whole.jpg");
  int streamingCalls = 0;
  for (const std::string& file : files) {
    for (const CropCall& c : kCalls) {
      SCOPED_TRACE(file + ": " + c.name);
      // Default options ask about the plain call, the one made with wholeImage false below. Only
      // this count depends on the answer; the comparison runs either way.
      if (streams(file, c, WriteOptions{})) ++streamingCalls;
      // a takes the streaming path where the drivers allow it; b is forced onto the whole-image
      // path.
      const Outcome a = crop(file, streamed, c, false);
      const Outcome b = crop(file, whole, c, true);
      EXPECT_EQ(a.result, b.result);
      EXPECT_TRUE(a.output == b.output) << "outputs differ: " << a.output.size() << " and " << b.output.size()
                                        << " bytes";
      EXPECT_EQ(a.notes, b.notes);
      // Damage that discards the output stops the streamed read: it says what
      // the whole read said up to there, and no more.
      const bool stoppedEarly = !c.acceptDamaged && a.warnings != 0 && a.warnings <= b.warnings;
      // When stoppedEarly is false, said is b's full count, so the message lists must match
      // exactly.
      const size_t said = stoppedEarly ? std::min(a.messages.size(), b.messages.size()) : b.messages.size();
      EXPECT_EQ(a.messages, std::vector<std::string>(b.messages.begin(), b.messages.begin() + said));
      if (!stoppedEarly) {
        EXPECT_EQ(a.warnings, b.warnings);
      }
    }
  }
  // The comparison means something only if many calls did stream.
  EXPECT_GT(streamingCalls, int(files.size()));
}

// A fixture cut short in its entropy-coded data.
std::string truncated(const testsupport::ScratchDir& dir, const char* fixture) {
  Bytes bytes = testsupport::readFixture(fixture);
  // For example, a 4000-byte fixture keeps its first 3000 bytes.
  bytes.resize(bytes.size() * 3 / 4);
  const std::string path = dir.path(std::string("cut-") + fixture);
  testsupport::writeFileBytes(path, bytes);
  return path;
}

TEST(StreamingCrop, StreamsOnlyOnePassCropsOfOneScanFiles) {
  testsupport::ScratchDir dir;
  const std::string baseline = fixturePath("ff420_100x75_q2.jpg");
  const std::string progressive = dir.path("progressive.jpg");
  WriteOptions makeProgressive;
  makeProgressive.coding = transform::CodingMethod::Huffman;
  makeProgressive.progressive = true;
  // The progressive and arithmetic sources are made by cropping the full 100x75 frame. ASSERT
  // stops the test if either cannot be made, since the rows below rely on both.
  ASSERT_EQ(transform::cropJpegFile(baseline.c_str(), progressive.c_str(), {0, 0, 100, 75}, "", makeProgressive), 1);
  const std::string arithmetic = dir.path("arithmetic.jpg");
  ASSERT_EQ(transform::cropJpegFile(baseline.c_str(), arithmetic.c_str(), {0, 0, 100, 75}, "",
                                    transform::WriteOptions{.coding = transform::CodingMethod::Arithmetic}),
            1);
  // These two segments are put before the end marker by withBeforeEoi. The rows using them expect
  // no streaming.
  const Bytes comment = {0xFF, 0xFE, 0x00, 0x05, 'l', 'a', 't'};
  const Bytes table = {0xFF, 0xC4, 0x00, 0x02};
  // Each of these options differs from plain in one field, so each row checks one reason not to
  // stream.
  WriteOptions plain, verify, progressiveOut, wholeImage;
  verify.verify = true;
  progressiveOut.progressive = true;
  wholeImage.wholeImage = true;
  // This builds a row for the whole image from 0,0 with all markers copied, no comment and damage
  // refused. Width and height can be given to ask for a frame larger than the image.
  const auto call = [](transform::CodingMethod coding, uint32_t width = kWhole, uint32_t height = kWhole) {
    return CropCall{"", 0, 0, width, height, coding, transform::MarkerCopyMode::CopyAll, "", false};
  };
  // The expected answers. A frame larger than the image (200x100 on a 100x75 source),
  // verification, progressive output, forcing the whole image, a progressive source, or a segment
  // after the scan each rule out streaming. Grey data, restart markers and data cut short still
  // stream.
  const struct {
    const char* name;
    std::string source;
    CropCall crop;
    const WriteOptions* options;
    bool streams;
  } cases[] = {
      {"standard tables", baseline, call(transform::CodingMethod::Huffman), &plain, true},
      {"arithmetic coding", baseline, call(transform::CodingMethod::Arithmetic), &plain, true},
      {"optimized tables: read twice", baseline, call(transform::CodingMethod::Optimized), &plain, true},
      {"as a Huffman source: optimized", baseline, call(transform::CodingMethod::Same), &plain, true},
      {"as an arithmetic source", arithmetic, call(transform::CodingMethod::Same), &plain, true},
      {"an inner frame",
       baseline,
       {"", 20, 20, 50, 40, transform::CodingMethod::Huffman, transform::MarkerCopyMode::CopyAll, "", false},
       &plain,
       true},
      {"a grey canvas", baseline, call(transform::CodingMethod::Huffman, 200, 100), &plain, false},
      {"verified", baseline, call(transform::CodingMethod::Huffman), &verify, false},
      {"progressive output", baseline, call(transform::CodingMethod::Huffman), &progressiveOut, false},
      {"whole image asked for", baseline, call(transform::CodingMethod::Huffman), &wholeImage, false},
      {"progressive source", progressive, call(transform::CodingMethod::Arithmetic), &plain, false},
      {"grey source", fixturePath("gray_100x75.jpg"), call(transform::CodingMethod::Huffman), &plain, true},
      {"restart markers", fixturePath("h420_48x40_rst5.jpg"), call(transform::CodingMethod::Huffman), &plain, true},
      {"data cut short", truncated(dir, "ff422_100x75_q8.jpg"), call(transform::CodingMethod::Huffman), &plain, true},
      {"a comment after the scan", testsupport::withBeforeEoi(dir, "ff444_100x75_q10.jpg", comment),
       call(transform::CodingMethod::Huffman), &plain, false},
      {"a table after the scan", testsupport::withBeforeEoi(dir, "ff420_17x17_q5.jpg", table),
       call(transform::CodingMethod::Huffman), &plain, false},
  };
  // Unlike the first test, each row passes its own options to streams().
  for (const auto& c : cases) EXPECT_EQ(streams(c.source, c.crop, *c.options), c.streams) << c.name;
}

} // namespace
