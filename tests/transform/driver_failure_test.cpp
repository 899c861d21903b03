// SPDX-License-Identifier: MIT
// Failures of the drivers: result 0, and the destination either replaced by
// a complete file (warnings) or left exactly as it was (fatal errors, also
// late ones after the output was started).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>

#include "support/image_planes.h"
#include "support/jpeg_judges.h"
#include "support/test_files.h"
#include "transform/drivers.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::fixturePath;

const Bytes kPrevious = {'k', 'e', 'e', 'p', ' ', 'm', 'e'}; // what the destination held before

TEST(DriverFailure, FatalErrorsLeaveTheDestinationAsItWas) {
  struct Case {
    const char* name;
    bool drop;         // drop driver (else crop)
    const char* input; // source or drop file, relative to the scratch directory or a fixture
  };
  const Case cases[] = {
      {"crop: source missing", false, "missing.jpg"},
      {"crop: source not a JPEG file", false, "text.jpg"},
      {"drop: drop file missing", true, "missing.jpg"},
      {"drop: sampling mismatch", true, "ff444_100x75_q10.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    std::string out = dir.path("out.jpg"), textFile = dir.path("text.jpg");
    testsupport::copyFixture("ff420_100x75_q2.jpg", out); // also the base of the in-place drops
    Bytes previous = testsupport::readFileBytes(out);
    testsupport::writeFileBytes(textFile, Bytes(100, 'x'));
    std::string input = std::string(c.input) == "ff444_100x75_q10.jpg" ? fixturePath(c.input) : dir.path(c.input);
    int result = c.drop ? transform::dropJpegFile(out.c_str(), input.c_str(), out.c_str(), transform::FromStart, 0,
                                                  transform::FromStart, 0, "")
                        : transform::cropJpegFile(input.c_str(), out.c_str(), {0, 0, 16, 16}, "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(testsupport::readFileBytes(out), previous);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.jpg", "text.jpg"}));
  }
}

TEST(DriverFailure, InvalidDropRegionLeavesAnInPlaceBaseUnchanged) {
  testsupport::ScratchDir dir;
  std::string base = dir.path("base.jpg");
  testsupport::copyFixture("ff420_100x75_q2.jpg", base);
  Bytes before = testsupport::readFileBytes(base);
  // The drop image (227 wide) does not fit into the base (100 wide).
  EXPECT_EQ(transform::dropJpegFile(base.c_str(), fixturePath("ff420_227x149_q31.jpg").c_str(), base.c_str(),
                                    transform::FromStart, 0, transform::FromStart, 0, ""),
            0);
  EXPECT_EQ(testsupport::readFileBytes(base), before);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"base.jpg"});
}

TEST(DriverFailure, UnwritableDestination) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("no/such/directory/out.jpg");
  EXPECT_EQ(transform::cropJpegFile(fixturePath("ff420_100x75_q2.jpg").c_str(), out.c_str(), {0, 0, 32, 32}, ""), 0);
  EXPECT_TRUE(dir.entries().empty());
}

// Damaged source data (a warning): without acceptance nothing is written and
// the destination stays as it was; with it the complete file is written with
// the damaged blocks grey. Both report the warning in the log.
TEST(DriverFailure, DamagedInputReplacesTheDestinationOnlyWhenAccepted) {
  for (bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "accepted" : "not accepted");
    testsupport::ScratchDir dir;
    std::string in = dir.path("cut.jpg"), out = dir.path("out.jpg");
    Bytes data = testsupport::readFixture("ff420_227x149_q31.jpg");
    data.resize(data.size() * 2 / 3); // cut inside the entropy-coded data
    testsupport::writeFileBytes(in, data);
    testsupport::writeFileBytes(out, kPrevious);
    transform::DriverLog log;
    transform::WriteOptions options;
    options.acceptDamaged = accept;
    options.log = &log;
    options.quiet = true;
    EXPECT_EQ(transform::cropJpegFile(in.c_str(), out.c_str(), {0, 0, 227, 149}, "", options), accept ? 1 : 0);
    EXPECT_GT(log.warnings, 0);
    EXPECT_EQ(log.onlyDamaged(), true);
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(log.messages[0].file, in);
    EXPECT_FALSE(log.messages[0].fatal);
    if (accept) {
      testsupport::ImagePlanes output = testsupport::judgePlanes(out);
      EXPECT_EQ(output.width, 227);
      EXPECT_EQ(output.height, 149);
    } else {
      EXPECT_EQ(testsupport::readFileBytes(out), kPrevious);
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"cut.jpg", "out.jpg"}));
  }
}

// The log of a call: the fatal message with its code and file, and the
// regions of a request moved onto the block grid.
TEST(DriverFailure, LogNamesTheFailureAndTheAlignedRegion) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("out.jpg"), source = fixturePath("ff420_227x149_q31.jpg");
  transform::DriverLog log;
  transform::WriteOptions options;
  options.log = &log;
  options.quiet = true;
  ASSERT_EQ(transform::cropJpegFile(source.c_str(), out.c_str(), {3, 5, 100, 100}, "", options), 1);
  EXPECT_TRUE(log.aligned);
  EXPECT_EQ(log.gridWidth, 16u);
  EXPECT_EQ(log.asked, (transform::FrameRect{3, 5, 100, 100}));
  EXPECT_EQ(log.placed, (transform::FrameRect{0, 0, 103, 105}));
  EXPECT_TRUE(log.messages.empty());
  EXPECT_EQ(log.notes, std::vector<std::string>{"frame aligned to the 16\u00d716 block grid: 103x105+0+0"});

  // A 100x75 drop asked for at 3 from the right, 0 from the bottom of the 103x105 base.
  transform::DriverLog dropLog;
  options.log = &dropLog;
  std::string drop = fixturePath("ff420_100x75_q2.jpg");
  ASSERT_EQ(transform::dropJpegFile(out.c_str(), drop.c_str(), out.c_str(), transform::FromEnd, 3, transform::FromEnd,
                                    0, "", options),
            1);
  EXPECT_EQ(dropLog.asked, (transform::FrameRect{0, 30, 100, 75}));
  EXPECT_EQ(dropLog.placed, (transform::FrameRect{0, 32, 96, 73})); // whole iMCUs, the last row to the edge

  transform::DriverLog failed;
  options.log = &failed;
  EXPECT_EQ(transform::dropJpegFile(out.c_str(), fixturePath("ff444_100x75_q10.jpg").c_str(), out.c_str(),
                                    transform::FromStart, 0, transform::FromStart, 0, "", options),
            0);
  ASSERT_EQ(failed.messages.size(), 1u);
  EXPECT_EQ(failed.messages[0].code, 8); // mismatching sampling ratio
  EXPECT_EQ(failed.messages[0].file, out);
  EXPECT_TRUE(failed.messages[0].fatal);
  EXPECT_FALSE(failed.onlyDamaged());
}

// Runs an in-place drop in a child process whose files may not grow beyond
// `limit` bytes, so that writing the output fails after it was started.
int dropWithFileSizeLimit(const std::string& base, const std::string& drop, rlim_t limit) {
  pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit small{limit, limit};
    setrlimit(RLIMIT_FSIZE, &small);
    _exit(transform::dropJpegFile(base.c_str(), drop.c_str(), base.c_str(), transform::FromEnd, 0, transform::FromEnd,
                                  0, ""));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DriverFailure, WriteErrorAfterTheOutputWasStartedKeepsTheBase) {
  testsupport::ScratchDir dir;
  std::string base = dir.path("base.jpg"), drop = dir.path("drop.jpg");
  testsupport::copyFixture("ff420_227x149_q31.jpg", base);
  ASSERT_EQ(transform::cropJpegFile(fixturePath("ff420_100x75_q2.jpg").c_str(), drop.c_str(), {0, 0, 32, 32}, ""), 1);
  Bytes before = testsupport::readFileBytes(base);
  EXPECT_EQ(dropWithFileSizeLimit(base, drop, 1000), 0);
  EXPECT_EQ(testsupport::readFileBytes(base), before) << "the base must be byte-identical";
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"base.jpg", "drop.jpg"})) << "no temporary file left";
  // Without the limit the same drop succeeds.
  EXPECT_EQ(dropWithFileSizeLimit(base, drop, RLIM_INFINITY), 1);
  EXPECT_NE(testsupport::readFileBytes(base), before);
}

TEST(DriverFailure, ReplacedFileKeepsItsPermissions) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("out.jpg");
  testsupport::writeFileBytes(out, kPrevious);
  ASSERT_EQ(chmod(out.c_str(), 0640), 0);
  ASSERT_EQ(transform::cropJpegFile(fixturePath("gray_17x17.jpg").c_str(), out.c_str(), {0, 0, 8, 8}, ""), 1);
  struct stat info;
  ASSERT_EQ(stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(DriverFailure, VerifiedOutputsPass) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("out.jpg"), drop = dir.path("drop.jpg");
  transform::WriteOptions verify;
  verify.verify = true;
  for (transform::CodingMethod coding : {transform::CodingMethod::Huffman, transform::CodingMethod::Optimized}) {
    verify.coding = coding;
    EXPECT_EQ(transform::cropJpegFile(fixturePath("ff420_227x149_q31.jpg").c_str(), out.c_str(), {20, 20, 300, 100},
                                      "c", verify),
              1);
    EXPECT_EQ(
        transform::cropJpegFile(fixturePath("ff420_100x75_q2.jpg").c_str(), drop.c_str(), {0, 0, 40, 40}, "", verify),
        1);
    EXPECT_EQ(transform::dropJpegFile(out.c_str(), drop.c_str(), out.c_str(), transform::FromEnd, 0, transform::FromEnd,
                                      0, "", verify),
              1);
  }
}

} // namespace

namespace {

// The write options' memory budget bounds each session of the call: an
// image whose arrays need more is refused before they are made.
TEST(DriverFailure, TheMemoryBudgetOfTheWriteOptionsRefusesLargerImages) {
  testsupport::ScratchDir dir;
  const std::string out = dir.path("out.jpg");
  transform::DriverLog log;
  transform::WriteOptions options{.memoryBudget = 20000, .log = &log, .quiet = true};
  EXPECT_EQ(
      transform::cropJpegFile(fixturePath("ff420_227x149_q31.jpg").c_str(), out.c_str(), {0, 0, 64, 64}, "", options),
      0);
  ASSERT_FALSE(log.messages.empty());
  EXPECT_EQ(log.messages.back().text.rfind("Image is too large: 227x149 pixels need ", 0), 0u)
      << log.messages.back().text;
  EXPECT_TRUE(dir.entries().empty());
  options.memoryBudget = 0; // the default budget holds it
  EXPECT_EQ(
      transform::cropJpegFile(fixturePath("ff420_227x149_q31.jpg").c_str(), out.c_str(), {0, 0, 64, 64}, "", options),
      1);
}

} // namespace

namespace {

// A stop request (WriteOptions::stop): asked before the call, every path of
// every driver stops at its first iMCU row with the stop message, writes
// nothing and leaves the destination as it was; not asked, the same calls
// write their files.
TEST(DriverFailure, StopRequestLeavesTheDestinationAsItWas) {
  struct Case {
    const char* name;
    std::function<int(const char* in, const char* out, const transform::WriteOptions&)> call;
    transform::WriteOptions options;
  };
  const auto turn = [](transform::TransformKind kind) {
    return [kind](const char* in, const char* out, const transform::WriteOptions& o) {
      transform::TransformSpec spec;
      spec.kind = kind;
      return transform::transformJpegFile(in, out, spec, "", o);
    };
  };
  const auto crop = [](const char* in, const char* out, const transform::WriteOptions& o) {
    return transform::cropJpegFile(in, out, {16, 16, 48, 32}, "", o);
  };
  const Case cases[] = {
      {"crop, streamed", crop, {}},
      {"crop, whole image", crop, {.wholeImage = true}},
      {"rotate, row by row", turn(transform::TransformRot90), {}},
      {"rotate, verified", turn(transform::TransformRot90), {.verify = true}},
      {"rotate, progressive", turn(transform::TransformRot180), {.progressive = true}},
      {"transcode, standard tables", turn(transform::TransformNone), {.coding = transform::CodingMethod::Huffman}},
      {"drop",
       [](const char* in, const char* out, const transform::WriteOptions& o) {
         return transform::dropJpegFile(in, fixturePath("gray_17x17.jpg").c_str(), out, transform::FromStart, 16,
                                        transform::FromStart, 16, "", o);
       },
       {}},
  };
  for (const Case& c : cases) {
    for (bool stop : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (stop ? ", stopped" : ", not stopped"));
      testsupport::ScratchDir dir;
      const std::string in = dir.path("in.jpg"), out = dir.path("out.jpg");
      testsupport::copyFixture("ff420_100x75_q2.jpg", in);
      testsupport::writeFileBytes(out, kPrevious);
      const std::atomic<bool> flag{stop};
      transform::DriverLog log;
      transform::WriteOptions options = c.options;
      options.stop = &flag;
      options.log = &log;
      options.quiet = true;
      const int result = c.call(in.c_str(), out.c_str(), options);
      EXPECT_EQ(result, stop ? 0 : 1);
      if (stop) {
        EXPECT_EQ(testsupport::readFileBytes(out), kPrevious);
        ASSERT_FALSE(log.messages.empty());
        EXPECT_EQ(log.messages.front().text, "Stopped on request");
      } else {
        EXPECT_GT(testsupport::stbDecode(testsupport::readFileBytes(out)).width, 0);
      }
      EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.jpg", "out.jpg"}));
    }
  }
}

} // namespace
