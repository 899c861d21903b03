// SPDX-License-Identifier: MIT
// quiltkit-cli transcode: lossless rewrites, exit codes, and no partial output.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/cli_runner.h"
#include "support/jpeg_coefficients.h"
#include "support/jpeg_segments.h"
#include "support/test_files.h"

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

const std::string kSource = fixturePath("ff422_100x75_q8.jpg");

TEST(TranscodeCli, WritesTheSameCoefficientsWithEachCoding) {
  const ScratchDir scratch; // removed with its files at the end
  const std::string& dir = scratch.dir;
  const JpegCoefficients original = readCoefficientsOf(readFileBytes(kSource));
  const struct {
    std::vector<std::string> options;
    int frameMarker;
  } cases[] = {
      {{}, 0xC0}, // optimized tables by default
      {{"--coding", "huffman"}, 0xC0},
      {{"--coding", "optimized"}, 0xC0},
      {{"--progressive"}, 0xC2},
      {{"--coding", "arithmetic"}, 0xC9},
      {{"--coding", "arithmetic", "--progressive"}, 0xCA},
  };
  for (const auto& c : cases) {
    const std::string out = dir + "/out.jpg";
    std::vector<std::string> args = {"transcode", kSource, out, "--force"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult r = runCli(args);
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    const std::vector<uint8_t> written = readFileBytes(out);
    EXPECT_TRUE(sameCoefficients(original, readCoefficientsOf(written)));
    int frame = 0;
    for (int code : markerCodes(written))
      if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xCC && frame == 0) frame = code;
    EXPECT_EQ(frame, c.frameMarker);
    EXPECT_EQ(scratch.entries().size(), 1u) << "a temporary file was left behind";
  }
  // The default coding is the optimized one: byte for byte the same file.
  runCli({"transcode", kSource, dir + "/a.jpg", "--force"});
  runCli({"transcode", kSource, dir + "/b.jpg", "--coding", "optimized", "--force"});
  EXPECT_EQ(readFileBytes(dir + "/a.jpg"), readFileBytes(dir + "/b.jpg"));
}

// The arithmetic encoder has a build for processors with BMI2 and LZCNT and
// a portable one; both write the same bytes.
TEST(TranscodeCli, ArithmeticCodingIsTheSameWithThePortableBuild) {
  const ScratchDir scratch; // removed with its files at the end
  const std::string& dir = scratch.dir;
  const char* sources[] = {"ff444_100x75_q10.jpg", "ff420_227x149_q31.jpg", "gray_33x7_rst1.jpg",
                           "h420_48x40_rst5.jpg"};
  for (const char* name : sources) {
    for (bool progressive : {false, true}) {
      std::vector<std::string> args = {"transcode", fixturePath(name), dir + "/fast.jpg",
                                       "--coding",  "arithmetic",      "--force"};
      if (progressive) args.push_back("--progressive");
      ASSERT_EQ(runCli(args).exitCode, 0) << name;
      args[2] = dir + "/portable.jpg";
      ASSERT_EQ(runCli(args, {"QUILTKIT_PORTABLE_CODE=1"}).exitCode, 0) << name;
      EXPECT_EQ(readFileBytes(dir + "/fast.jpg"), readFileBytes(dir + "/portable.jpg")) << name << progressive;
    }
  }
}

TEST(TranscodeCli, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"transcode"},
      {"transcode", kSource},
      {"transcode", kSource, "out.jpg", "extra.jpg"},
      {"transcode", kSource, "out.jpg", "--coding"},
      {"transcode", kSource, "out.jpg", "--coding", "lzw"},
      {"transcode", kSource, "out.jpg", "--fast"},
  };
  for (const auto& args : cases) {
    const CliResult r = runCli(args);
    EXPECT_EQ(r.exitCode, 2) << args.size();
    EXPECT_NE(r.standardErr.find("usage"), std::string::npos);
  }
}

TEST(TranscodeCli, FailuresAndDamagedInputLeaveNoOutputBehind) {
  const ScratchDir scratch; // removed with its files at the end
  const std::string& dir = scratch.dir;
  const std::string notJpeg = dir + "/text.jpg";
  writeFileBytes(notJpeg, {'h', 'e', 'l', 'l', 'o', '\n'});
  // A truncated source: its header reads, its data end early (a warning).
  std::vector<uint8_t> truncated = readFileBytes(kSource);
  truncated.resize(truncated.size() / 2);
  const std::string cut = dir + "/cut.jpg";
  writeFileBytes(cut, truncated);
  const struct {
    std::string in, out, message;
  } cases[] = {
      {notJpeg, dir + "/out1.jpg", "Not a JPEG file: starts with 0x68 0x65"},
      {dir + "/missing.jpg", dir + "/out2.jpg", "cannot open"},
      {kSource, dir + "/no/such/dir/out3.jpg", "cannot write " + dir + "/no/such/dir/out3.jpg: No such file"},
  };
  for (const auto& c : cases) {
    const CliResult r = runCli({"transcode", c.in, c.out, "--force"});
    EXPECT_EQ(r.exitCode, 1) << c.in;
    EXPECT_NE(r.standardErr.find(c.message), std::string::npos) << r.standardErr;
    EXPECT_FALSE(fs::exists(c.out));
  }
  EXPECT_EQ(scratch.entries().size(), 2u) << "a temporary file was left behind";

  // Damaged data is a warning, as in info: nothing is written and the exit
  // status is 1, unless --accept-damaged asks for the complete file (the
  // missing blocks read as zeros).
  const CliResult refused = runCli({"transcode", cut, dir + "/out4.jpg", "--force"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.standardErr.find("Premature end of JPEG file"), std::string::npos) << refused.standardErr;
  EXPECT_NE(refused.standardErr.find("--accept-damaged"), std::string::npos) << refused.standardErr;
  EXPECT_FALSE(fs::exists(dir + "/out4.jpg"));
  const CliResult damaged = runCli({"transcode", cut, dir + "/out4.jpg", "--accept-damaged", "--force"});
  EXPECT_EQ(damaged.exitCode, 0);
  EXPECT_NE(damaged.standardErr.find("Premature end of JPEG file"), std::string::npos) << damaged.standardErr;
  EXPECT_TRUE(fs::exists(dir + "/out4.jpg"));
  fs::remove(dir + "/out4.jpg");

  // An existing output is kept as it was when the transcoding fails.
  const std::string existing = dir + "/keep.jpg";
  writeFileBytes(existing, {1, 2, 3});
  EXPECT_EQ(runCli({"transcode", notJpeg, existing, "--force"}).exitCode, 1);
  EXPECT_EQ(readFileBytes(existing), (std::vector<uint8_t>{1, 2, 3}));
}

} // namespace
