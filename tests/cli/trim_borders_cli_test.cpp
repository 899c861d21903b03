// SPDX-License-Identifier: MIT
// quiltkit-cli crop --trim-borders on ffmpeg's padded photos: the file
// written, judged by ffmpeg, is the source's region inside the border.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/image_planes.h"
#include "support/jpeg_judges.h"
#include "support/padded_photo.h"
#include "support/test_files.h"
#include "transform/image_header.h"

namespace {

using testsupport::PaddedPhoto;
using testsupport::runCli;

constexpr int kBleed = 2; // pixels of border beside the picture that coding noise may take along

// The frame named by the note "IN: borders trimmed to WxH+X+Y"; all -1 without one.
struct NotedFrame {
  int width = -1, height = -1, x = -1, y = -1;
};
// Searches the whole of stderr for the phrase and parses from there. A missing phrase leaves every
// field at -1. Because sscanf fills fields in order, a partial parse leaves the later fields at -1
// too.
NotedFrame notedFrame(const std::string& err) {
  NotedFrame f;
  const size_t at = err.find("borders trimmed to ");
  if (at != std::string::npos)
    std::sscanf(err.c_str() + at, "borders trimmed to %dx%d+%d+%d", &f.width, &f.height, &f.x, &f.y);
  return f;
}

// For each case it builds a padded JPEG and reads its MCU grid. It then runs the crop and checks
// the noted frame against where the picture was placed. Finally it has ffmpeg decode both files
// and compares the pixels.
TEST(TrimBordersCli, CropsToTheContentOfPaddedPhotos) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  struct Case {
    const char* name;
    PaddedPhoto photo;
  };
  const Case cases[] = {
      {"scanner's white border, 4:2:0", PaddedPhoto{}},
      {"black letterbox top and bottom, 4:4:4", {320, 180, 0, 40, 320, 260, "black", "yuvj444p"}},
      {"grey border on the right only, 4:2:2", {200, 120, 0, 0, 260, 120, "gray", "yuvj422p"}},
      // A real photo: the rows below it share chroma samples with it, so they
      // take its colour while their luma is the border's.
      {"photo on a noisy white border, 4:2:0",
       {1200, 800, 100, 100, 1400, 1000, "white", "yuvj420p", "ff420_1920x1080_photo.jpg", 8}},
      {"photo on a black border, 4:4:4",
       {600, 400, 40, 36, 700, 480, "black", "yuvj444p", "ff420_1920x1080_photo.jpg", 0}},
  };
  testsupport::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = dir.path("padded.jpg"), out = dir.path("trimmed.jpg");
    ASSERT_TRUE(testsupport::makePaddedPhoto(in, c.photo));
    // readImageHeader signals success with 1; the test needs only the MCU size, to predict where
    // the left and top edges get rounded.
    transform::ImageHeader grid{};
    ASSERT_EQ(transform::readImageHeader(in.c_str(), &grid), 1);
    // --force lets the crop replace the trimmed.jpg left by the previous case.
    const testsupport::CliResult r = runCli({"crop", in, out, "--trim-borders", "--force"});
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    const NotedFrame f = notedFrame(r.standardErr);
    // A non-negative width proves the note was present and that at least its first number parsed.
    ASSERT_GE(f.width, 0) << r.standardErr;
    const PaddedPhoto& p = c.photo;
    // Left and top out to the grid; right and bottom at the picture's edge (give or take the bleed).
    EXPECT_EQ(f.x, p.x / int(grid.iMCUWidth) * int(grid.iMCUWidth));
    EXPECT_EQ(f.y, p.y / int(grid.iMCUHeight) * int(grid.iMCUHeight));
    // The right edge must lie in [p.x + p.width, p.x + p.width + kBleed]. For example, with p.x
    // 100 and width 1200, that is 1300 to 1302.
    EXPECT_GE(f.x + f.width, p.x + p.width);
    EXPECT_LE(f.x + f.width, p.x + p.width + kBleed);
    EXPECT_GE(f.y + f.height, p.y + p.height);
    EXPECT_LE(f.y + f.height, p.y + p.height + kBleed);
    const testsupport::ImagePlanes source = testsupport::judgePlanes(in), trimmed = testsupport::judgePlanes(out);
    ASSERT_EQ(trimmed.width, f.width);
    ASSERT_EQ(trimmed.height, f.height);
    // Pixel (0,0) of the output must match pixel (f.x, f.y) of the source over the whole frame.
    EXPECT_TRUE(testsupport::sameRegion(trimmed, 0, 0, source, f.x, f.y, f.width, f.height));
  }
}

// The picture fills the canvas, so no border exists. The crop must still succeed, say so on
// stderr, and write the image unchanged.
TEST(TrimBordersCli, WithoutABorderWritesTheWholeImage) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  testsupport::ScratchDir dir;
  const std::string in = dir.path("bare.jpg"), out = dir.path("out.jpg");
  ASSERT_TRUE(testsupport::makePaddedPhoto(in, {320, 200, 0, 0, 320, 200, "white", "yuvj420p"}));
  testsupport::CliResult r = runCli({"crop", in, out, "--trim-borders", "--tolerance", "5", "--force"});
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_NE(r.standardErr.find("No uniform border found"), std::string::npos) << r.standardErr;
  const testsupport::ImagePlanes source = testsupport::judgePlanes(in), written = testsupport::judgePlanes(out);
  ASSERT_EQ(written.width, 320);
  ASSERT_EQ(written.height, 200);
  EXPECT_TRUE(testsupport::sameRegion(written, 0, 0, source, 0, 0, 320, 200));
  // The same run with --quiet must still exit 0, but print nothing at all.
  r = runCli({"crop", in, dir.path("quiet.jpg"), "--trim-borders", "--quiet", "--force"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardErr, "");
}

// Malformed command lines exit with 2 and a message. An input that is not a JPEG exits with 1,
// names the file, and leaves no output behind.
TEST(TrimBordersCli, UsageErrorsAndUnreadableInput) {
  const std::string in = testsupport::fixturePath("ff420_100x75_q2.jpg");
  // Rejected combinations: --trim-borders with an explicit size, --tolerance without
  // --trim-borders, --tolerance with no value, tolerances of 256 and -1, --trim-borders with
  // --rotate, and a missing output path.
  const std::vector<std::vector<std::string>> calls = {
      {"crop", in, "out.jpg", "--trim-borders", "16x16"},
      {"crop", in, "out.jpg", "16x16", "--tolerance", "4"},
      {"crop", in, "out.jpg", "--trim-borders", "--tolerance"},
      {"crop", in, "out.jpg", "--trim-borders", "--tolerance", "256"},
      {"crop", in, "out.jpg", "--trim-borders", "--tolerance", "-1"},
      {"crop", in, "out.jpg", "--trim-borders", "--rotate", "90"},
      {"crop", in, "--trim-borders"},
  };
  for (const auto& call : calls) {
    const testsupport::CliResult r = runCli(call);
    EXPECT_EQ(r.exitCode, 2) << r.standardErr;
    EXPECT_FALSE(r.standardErr.empty());
  }
  testsupport::ScratchDir dir;
  testsupport::writeFileBytes(dir.path("text.jpg"), {'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'});
  const testsupport::CliResult r =
      runCli({"crop", dir.path("text.jpg"), dir.path("out.jpg"), "--trim-borders", "--force"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.standardErr.find("text.jpg"), std::string::npos) << r.standardErr;
  // Only the input remains in the directory, so neither out.jpg nor any temporary file was
  // created.
  EXPECT_TRUE(dir.entries() == std::vector<std::string>{"text.jpg"});
}

} // namespace
