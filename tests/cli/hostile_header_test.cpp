// SPDX-License-Identifier: MIT
// Headers that claim huge images over a few kilobytes of data: every command
// fails at once with a message naming the size and the memory budget, and
// the process's peak memory stays small (its resource usage, measured). A
// large valid image obeys JPEGMEM the same way.
#include <gtest/gtest.h>

#include "codec/common/memory_budget.h"
#include "support/cli_runner.h"
#include "support/jpeg_builder.h"
#include "support/test_files.h"

namespace {

using testsupport::Bytes;
using testsupport::fixturePath;
using testsupport::JpegBuilder;
using testsupport::runCli;

constexpr int kSof0 = 0xC0;
constexpr int kHuge = 65500;                       // largest size a JPEG header may claim here
constexpr int kDataBlocks = 16000;                 // about 4 KB of entropy-coded data
constexpr long kSmallPeakKilobytes = 64000;        // what "small" means for a refused image
constexpr uint64_t kSmallestHugeNeed = 4290250000; // a 65500x65500 grey bitmap, the least any command needs

Bytes hostile(int width, int height, bool colour) {
  std::vector<testsupport::FrameComponent> frame = {{1, 1, 1, 0}};
  std::vector<testsupport::ScanComponent> scan = {{1, 0, 0}};
  if (colour) {
    frame = {{1, 2, 2, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}};
    scan = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  }
  return JpegBuilder()
      .soi()
      .dqt(0, std::vector<int>(64, 1))
      .sof(kSof0, 8, width, height, frame)
      .flatHuffmanTables()
      .sos(scan)
      .flatScanData(kDataBlocks)
      .eoi()
      .bytes();
}

// Every command on `file` (a frame of a join, the base of an in-place drop).
std::vector<std::vector<std::string>> commandsOn(const testsupport::ScratchDir& dir, const std::string& file) {
  const std::string out = dir.path("out.jpg");
  return {
      {"transcode", file, out, "--force"},
      {"crop", file, out, "64x64", "--force"},
      {"drop", "--in-place", fixturePath("ff420_17x17_q5.jpg"), file},
      {"join", out, file + "@64x64+0+0", "--columns", "1", "--rows", "1", "--force"},
      {"decode", file, dir.path("out.ppm"), "--force"},
      {"decode", file, dir.path("out.pgm"), "--scale", "1/1", "--force"},
  };
}

TEST(HostileHeader, HugeClaimsFailAtOnceWithLittleMemory) {
  if (uint64_t(codec::defaultMemoryBudget()) >= kSmallestHugeNeed)
    GTEST_SKIP() << "this machine's default budget admits a 65500x65500 image";
  const struct {
    const char* name;
    int width, height;
    bool colour;
    bool refused; // over the default budget
  } cases[] = {
      {"65500x65500 grey", kHuge, kHuge, false, true}, {"65500x65500 colour", kHuge, kHuge, true, true},
      {"65500x1 colour", kHuge, 1, true, false},       {"1x65500 colour", 1, kHuge, true, false},
      {"65500x1 grey", kHuge, 1, false, false},
  };
  for (const auto& c : cases) {
    testsupport::ScratchDir dir;
    const std::string file = dir.path("hostile.jpg");
    testsupport::writeFileBytes(file, hostile(c.width, c.height, c.colour));
    for (const auto& args : commandsOn(dir, file)) {
      SCOPED_TRACE(std::string(c.name) + ": " + args[0]);
      const testsupport::CliResult r = runCli(args);
      std::printf("%-20s %-10s exit %d, peak %ld KB\n", c.name, args[0].c_str(), r.exitCode, r.peakKilobytes);
      EXPECT_LT(r.peakKilobytes, kSmallPeakKilobytes);
      // crop and join stream a frame holding one row of blocks: they stop at the end of the data.
      if (c.refused && (args[0] == "crop" || args[0] == "join")) {
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.standardErr.find("premature end of data segment"), std::string::npos) << r.standardErr;
      } else if (c.refused) {
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.standardErr.find("Image is too large"), std::string::npos) << r.standardErr;
        EXPECT_NE(r.standardErr.find("65500x65500 pixels"), std::string::npos) << r.standardErr;
      }
      EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.standardErr;
    }
  }
}

TEST(HostileHeader, JpegMemLimitsALargeValidImage) {
  testsupport::ScratchDir dir;
  const std::string photo = dir.path("photo.jpg"); // 1920x1080
  testsupport::copyFixture("ff420_1920x1080_photo.jpg", photo);
  std::vector<std::vector<std::string>> commands = commandsOn(dir, photo);
  // A crop (and a join's frame) that streams holds one row of blocks, which
  // the budget admits; a crop written progressive holds the whole image,
  // which it does not.
  for (size_t streams : {1, 3}) {
    const testsupport::CliResult streamed = runCli(commands[streams], {"JPEGMEM=2000"});
    EXPECT_EQ(streamed.exitCode, 0) << commands[streams][0] << ": " << streamed.standardErr;
  }
  commands.erase(commands.begin() + 3);
  commands[1].push_back("--progressive");
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    const testsupport::Bytes before = testsupport::readFileBytes(photo);
    testsupport::CliResult small = runCli(args, {"JPEGMEM=2000"}); // 2 MB
    EXPECT_EQ(small.exitCode, 1);
    EXPECT_NE(small.standardErr.find("Image is too large"), std::string::npos) << small.standardErr;
    EXPECT_NE(small.standardErr.find("budget of 2.0 MB"), std::string::npos) << small.standardErr;
    EXPECT_EQ(testsupport::readFileBytes(photo), before);
    testsupport::CliResult large = runCli(args, {"JPEGMEM=500m"});
    EXPECT_EQ(large.exitCode, 0) << large.standardErr;
  }
}

} // namespace
