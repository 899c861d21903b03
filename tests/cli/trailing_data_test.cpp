// SPDX-License-Identifier: MIT
// Data after the end of the image (a Motion Photo keeps its video there):
// the commands that keep the whole picture copy it, byte for byte, after
// their own end of image, so that offsets counted from the end of the file
// still hold; the commands that make a new picture leave it out with a note
// naming its size; info reports it.
#include <gtest/gtest.h>

#include "support/cli_runner.h"
#include "support/test_files.h"

namespace {

using namespace testsupport;
using Bytes = std::vector<uint8_t>;

constexpr const char* kPhoto = "ff420_100x75_q2.jpg";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A stand-in for a Motion Photo's video: marker-like bytes included, so
// that nothing but the image's own EOI may end the picture.
Bytes trailer() {
  Bytes bytes = {0x00, 0x00, 0x00, 0x18, 'f', 't', 'y', 'p', 'm', 'p', '4', '2', 0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xDA};
  for (int i = 0; i < 5000; ++i) bytes.push_back(uint8_t(i * 7));
  return bytes;
}

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Command {
  std::vector<std::string> args; // IN and OUT stand for the files
  bool keeps;                    // the whole picture: the trailing data follows it
};

const Command kCommands[] = {
    {{"transcode", "IN", "OUT"}, true},
    {{"rotate", "IN", "OUT", "90"}, true},
    {{"flip", "IN", "OUT", "h"}, true},
    {{"transpose", "IN", "OUT"}, true},
    {{"transverse", "IN", "OUT"}, true},
    {{"grayscale", "IN", "OUT"}, true},
    {{"orient", "IN", "OUT"}, true},
    {{"transcode", "IN", "OUT", "--progressive", "--coding", "arithmetic"}, true},
    {{"crop", "IN", "OUT", "32x32+16+16"}, false},
    {{"crop", "IN", "OUT", "32x32+16+16", "--rotate", "90"}, false},
    {{"drop", "IN", "DROP", "OUT"}, false},
};

std::vector<std::string> bind(const std::vector<std::string>& words, const std::string& in, const std::string& out,
                              const std::string& drop) {
  std::vector<std::string> args;
  for (const std::string& w : words) args.push_back(w == "IN" ? in : w == "OUT" ? out : w == "DROP" ? drop : w);
  return args;
}

TEST(TrailingData, KeptByWholePictureCommandsLeftOutByNewPictures) {
  ScratchDir dir;
  const std::string plain = dir.path("plain.jpg"), motion = dir.path("motion.jpg"), drop = dir.path("drop.jpg");
  copyFixture(kPhoto, plain);
  copyFixture("gray_17x17.jpg", drop);
  writeFileBytes(motion, concat(readFixture(kPhoto), trailer()));
  const std::string count = std::to_string(trailer().size()) + " bytes";
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.args[0] + (command.args.size() > 3 ? " " + command.args[3] : ""));
    const std::string expected = dir.path("expected.jpg"), out = dir.path("out.jpg");
    CliResult r = runCli(bind(command.args, plain, expected, drop));
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    r = runCli(bind(command.args, motion, out, drop));
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    if (command.keeps) {
      EXPECT_EQ(readFileBytes(out), concat(readFileBytes(expected), trailer()));
      EXPECT_TRUE(contains(r.standardErr, "kept the " + count)) << r.standardErr;
    } else {
      EXPECT_EQ(readFileBytes(out), readFileBytes(expected));
      EXPECT_TRUE(contains(r.standardErr, "left out the " + count)) << r.standardErr;
    }
    std::remove(expected.c_str());
    std::remove(out.c_str());
  }
}

TEST(TrailingData, InPlaceRotateKeepsItAndInfoReportsIt) {
  ScratchDir dir;
  const std::string motion = dir.path("motion.jpg"), plain = dir.path("plain.jpg");
  writeFileBytes(motion, concat(readFixture(kPhoto), trailer()));
  copyFixture(kPhoto, plain);
  ASSERT_EQ(runCli({"rotate", "--in-place", "90", motion, plain}).exitCode, 0);
  EXPECT_EQ(readFileBytes(motion), concat(readFileBytes(plain), trailer()));
  const std::string count = std::to_string(trailer().size());
  CliResult r = runCli({"info", motion});
  EXPECT_TRUE(contains(r.standardOut, "trailing data:    " + count + " bytes after the end of the image"))
      << r.standardOut;
  r = runCli({"info", motion, "--json"});
  EXPECT_TRUE(contains(r.standardOut, "\"trailingBytes\":" + count)) << r.standardOut;
  r = runCli({"info", plain, "--json"});
  EXPECT_TRUE(contains(r.standardOut, "\"trailingBytes\":0")) << r.standardOut;
  r = runCli({"info", plain});
  EXPECT_FALSE(contains(r.standardOut, "trailing data")) << r.standardOut;
}

} // namespace
