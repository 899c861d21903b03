// SPDX-License-Identifier: MIT
// quiltkit-cli crop, drop and join: exit statuses, messages naming the
// file, options reaching the drivers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/cli_runner.h"
#include "support/image_planes.h"
#include "support/jpeg_segments.h"
#include "support/test_files.h"

namespace {

using testsupport::fixturePath;
using testsupport::runCli;

// The named files need not exist: status 2, not the 1 that a missing input gives in
// FailuresExitWith1AndNameTheFile, shows that each call is turned down for its arguments alone.
TEST(TransformCommands, UsageErrorsExitWith2) {
  const std::vector<std::vector<std::string>> calls = {
      {"crop"},
      {"crop", "a.jpg", "b.jpg"},
      {"crop", "a.jpg", "b.jpg", "12x"},
      {"crop", "a.jpg", "b.jpg", "12x10+3"},
      {"crop", "a.jpg", "b.jpg", "12x10", "--coding", "lzw"},
      {"crop", "a.jpg", "b.jpg", "12x10", "--copy"},
      {"crop", "a.jpg", "b.jpg", "12x10", "--frobnicate"},
      {"drop", "a.jpg", "b.jpg"},
      {"drop", "a.jpg", "b.jpg", "c.jpg", "--x", "-4"},
      {"join", "out.jpg"},
      {"join", "out.jpg", "a.jpg", "--columns", "0"},
      {"join", "out.jpg", "a.jpg", "--spacing", "16"},
  };
  for (const auto& call : calls) {
    testsupport::CliResult r = runCli(call);
    // The last word of each call is printed to tell the failing case apart, since in most calls it
    // is the one that is malformed.
    EXPECT_EQ(r.exitCode, 2) << call.back() << ": " << r.standardErr;
    EXPECT_FALSE(r.standardErr.empty());
  }
}

// Crops 64x48+35+18 from a 4:2:0 source, which gives a 67x50 frame taken from 32,16: the corner
// 35,18 moves down to the 16-pixel grid at 32,16, and the size grows by 3 and 2 so the right and
// bottom edges stay at 99 and 66.
TEST(TransformCommands, CropWritesTheFrameAndVerifies) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("frame.jpg");
  testsupport::CliResult r = runCli({"crop", fixturePath("ff420_227x149_q31.jpg"), out, "64x48+35+18", "--coding",
                                     "huffman", "--copy", "none", "--comment", "hello", "--verify", "--force"});
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  testsupport::ImagePlanes frame = testsupport::judgePlanes(out),
                           source = testsupport::judgePlanes(fixturePath("ff420_227x149_q31.jpg"));
  EXPECT_EQ(frame.width, 64 + 3);
  EXPECT_EQ(frame.height, 48 + 2);
  // The whole output, all 67x50 pixels, must match the source from the aligned corner 32,16.
  EXPECT_TRUE(testsupport::sameRegion(frame, 0, 0, source, 32, 16, 67, 50));
  std::vector<std::string> comments;
  // Comment segments have marker 0xFE. With --copy none the source's own comment is not copied, so
  // only the --comment text is left.
  for (const testsupport::Segment& s : testsupport::listSegments(testsupport::readFileBytes(out)))
    if (s.marker == 0xFE) comments.emplace_back(s.data.begin(), s.data.end());
  EXPECT_EQ(comments, std::vector<std::string>{"hello"});

  // Larger than the image: the grey canvas.
  r = runCli({"crop", fixturePath("gray_17x17.jpg"), out, "40x30", "--coding", "optimized", "--force"});
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_EQ(testsupport::judgePlanes(out).width, 40);
  // A crop that fits inside the source, written progressive and checked with --verify.
  r = runCli({"crop", fixturePath("gray_17x17.jpg"), out, "16x16", "--progressive", "--verify", "--force"});
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_EQ(testsupport::judgePlanes(out).width, 16);
}

// A missing input and a crop that goes past the 100-pixel width (90 + 16 = 106) both give status
// 1.
TEST(TransformCommands, FailuresExitWith1AndNameTheFile) {
  testsupport::ScratchDir dir;
  std::string missing = dir.path("missing.jpg"), out = dir.path("out.jpg");
  testsupport::CliResult r = runCli({"crop", missing, out, "16x16", "--force"});
  EXPECT_EQ(r.exitCode, 1);
  // rfind from position 0 is a prefix test: the message must start with the program, the command
  // and the input's path.
  EXPECT_EQ(r.standardErr.rfind("quiltkit-cli crop: " + missing + ": ", 0), 0u) << r.standardErr;
  r = runCli({"crop", fixturePath("ff420_100x75_q2.jpg"), out, "16x16+90+0", "--force"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.standardErr.find("Invalid crop request"), std::string::npos) << r.standardErr;
  // Neither failure leaves a file in the scratch directory, temporary files included.
  EXPECT_TRUE(dir.entries().empty());
}

// Makes a 32x32 logo by cropping, then drops it in place into a 227x149 base, with offsets counted
// from the right and bottom edges.
TEST(TransformCommands, DropInPlaceFromTheBottomRight) {
  testsupport::ScratchDir dir;
  std::string base = dir.path("base.jpg"), logo = dir.path("logo.jpg");
  testsupport::copyFixture("ff420_227x149_q31.jpg", base);
  ASSERT_EQ(runCli({"crop", fixturePath("ff420_100x75_q2.jpg"), logo, "32x32", "--force"}).exitCode, 0);
  testsupport::CliResult r =
      runCli({"drop", "--in-place", "--from-right", "--from-bottom", "--x", "3", "--y", "5", "--verify", logo, base});
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  // x = 227 - 3 - 32 = 192, y = 149 - 5 - 32 = 112: both on the grid.
  EXPECT_TRUE(
      testsupport::sameRegion(testsupport::judgePlanes(base), 192, 112, testsupport::judgePlanes(logo), 0, 0, 32, 32));
  // A 4:4:4 drop onto the 4:2:0 base is refused with status 1, and the message names the base file
  // together with the component whose sampling differs.
  r = runCli({"drop", "--in-place", fixturePath("ff444_17x17_q2.jpg"), base});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.standardErr.find(base + ": Component index 1: mismatching sampling ratio"), std::string::npos)
      << r.standardErr;
}

// Three frames on a 2x2 grid with spacing 8,0: the width is 32 + 8 + 32 = 72 and the height is 32
// + 32 = 64, and the fourth cell stays empty.
TEST(TransformCommands, JoinReportsFramesThatCouldNotBePlaced) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("grid.jpg"), gray = fixturePath("gray_100x75.jpg");
  testsupport::CliResult r =
      runCli({"join", out, gray + "@32x32+0+0", gray + "@32x32+8+8", gray + "@32x32+16+16", "--columns", "2", "--rows",
              "2", "--spacing", "8,0", "--comment", "grid", "--force"});
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  testsupport::ImagePlanes grid = testsupport::judgePlanes(out), source = testsupport::judgePlanes(gray);
  EXPECT_EQ(grid.width, 72);
  EXPECT_EQ(grid.height, 64);
  // The second frame lands in the first row at x 40, after the 32-pixel first cell and the 8 of
  // spacing.
  EXPECT_TRUE(testsupport::sameRegion(grid, 40, 0, source, 8, 8, 32, 32));
  EXPECT_TRUE(testsupport::sameRegion(grid, 0, 32, source, 16, 16, 32, 32));

  // A whole file as a frame, and one frame too many for a 1 x 1 grid.
  r = runCli({"join", out, gray, gray, "--columns", "1", "--rows", "1", "--force"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.standardErr.find("1 step(s) failed"), std::string::npos) << r.standardErr;
  EXPECT_EQ(testsupport::judgePlanes(out).width, 100);
}

} // namespace

namespace {

// The --comment text comes before the source's own comment, which starts with "Lavc". --copy none
// removes both, and an unknown --copy value is a usage error.
TEST(TransformCommands, TranscodeCopiesMarkersAndWritesTheComment) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("out.jpg");
  // The lambda reads the output again on every call, so each check sees the latest transcode.
  auto comments = [&out] {
    std::vector<std::string> found;
    for (const testsupport::Segment& s : testsupport::listSegments(testsupport::readFileBytes(out)))
      if (s.marker == 0xFE) found.emplace_back(s.data.begin(), s.data.end());
    return found;
  };
  ASSERT_EQ(runCli({"transcode", fixturePath("ff420_100x75_q2.jpg"), out, "--comment", "first", "--force"}).exitCode,
            0);
  std::vector<std::string> found = comments();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], "first");
  EXPECT_EQ(found[1].rfind("Lavc", 0), 0u);
  ASSERT_EQ(runCli({"transcode", fixturePath("ff420_100x75_q2.jpg"), out, "--copy", "none", "--force"}).exitCode, 0);
  EXPECT_TRUE(comments().empty());
  EXPECT_EQ(runCli({"transcode", fixturePath("ff420_100x75_q2.jpg"), out, "--copy", "some", "--force"}).exitCode, 2);
}

} // namespace

namespace {

// join with logo and legend per frame: the drop files (found under the
// default bases relative to the current directory, or under --drop-bases
// with backslashes as separators) land in the corners of every cell.
TEST(TransformCommands, JoinDropsLogoAndLegendIntoEveryCell) {
  testsupport::ScratchDir dir;
  // The logo and legend files live under drop/ so that the default bases, relative to the current
  // directory, find them.
  ASSERT_EQ(mkdir(dir.path("drop").c_str(), 0755), 0);
  const std::string source = fixturePath("ff420_227x149_q31.jpg"), out = dir.path("grid.jpg");
  // The files carry a _2x2 suffix after their base, the same name form that the missing-legend
  // message below reports for drop/legend3.
  const std::string logo = dir.path("drop/logo_2x2.jpg"), legend = dir.path("drop/legend2_2x2.jpg");
  ASSERT_EQ(runCli({"crop", fixturePath("ff420_100x75_q2.jpg"), logo, "32x16", "--force"}).exitCode, 0);
  ASSERT_EQ(runCli({"crop", fixturePath("ff420_100x75_q2.jpg"), legend, "48x32+48+32", "--force"}).exitCode, 0);
  // The first frame asks for the logo and legend 2 through its own options; the second gets them
  // from --logo and --legend 2.
  const std::vector<std::string> frames = {"join",
                                           out,
                                           source + "@128x96+0+0:logo,legend=2",
                                           source + "@128x96+32+32",
                                           "--logo",
                                           "--legend",
                                           "2",
                                           "--columns",
                                           "2",
                                           "--rows",
                                           "1"};
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  // The working directory is put back before the status is checked, so a failed run does not leave
  // later tests in the scratch directory.
  ASSERT_EQ(chdir(dir.dir.c_str()), 0);
  testsupport::CliResult byDefault = runCli(frames);
  ASSERT_EQ(chdir(previous), 0);
  ASSERT_EQ(byDefault.exitCode, 0) << byDefault.standardErr;
  std::vector<std::string> named = frames;
  // In the base list, entry 0 is the logo and entry n is legend n, so legend 2 is the third entry.
  // The paths use backslashes as separators. --force lets this second run overwrite the first
  // grid.
  named.insert(named.end(),
               {"--drop-bases", dir.path("drop\\logo") + ",x," + dir.path("drop\\legend2") + ",y", "--force"});
  testsupport::CliResult byOption = runCli(named);
  ASSERT_EQ(byOption.exitCode, 0) << byOption.standardErr;

  // Cells are 144 apart (128 plus 16), giving 272 in all. The logo sits bottom-left at y 96 - 16 =
  // 80, and the legend bottom-right at x 128 - 48 = 80, y 96 - 32 = 64.
  testsupport::ImagePlanes grid = testsupport::judgePlanes(out), s = testsupport::judgePlanes(source),
                           logoPlanes = testsupport::judgePlanes(logo), legendPlanes = testsupport::judgePlanes(legend);
  EXPECT_EQ(grid.width, 272);
  EXPECT_EQ(grid.height, 96);
  for (int cell : {0, 1}) {
    SCOPED_TRACE(cell);
    const int x = 144 * cell, offset = 32 * cell;
    EXPECT_TRUE(testsupport::sameRegion(grid, x, 80, logoPlanes, 0, 0, 32, 16));
    EXPECT_TRUE(testsupport::sameRegion(grid, x + 80, 64, legendPlanes, 0, 0, 48, 32));
    // Only the top 64 rows are compared with the source, since the rows below them hold the drops.
    EXPECT_TRUE(testsupport::sameRegion(grid, x, 0, s, offset, offset, 128, 64));
  }

  // A legend that does not exist: the frame is named with the reason, the exit status is 1.
  testsupport::CliResult missing = runCli({"join", out, source + "@128x96+0+0:legend=3", "--drop-bases",
                                           dir.path("drop/logo") + ",a,b," + dir.path("drop/legend3"), "--force"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.standardErr.find("frame 1 (" + source + "): its legend 3 was not added: cannot read " +
                                     dir.path("drop/legend3_2x2.jpg") + ": Cannot open input file"),
            std::string::npos)
      << missing.standardErr;
  // Both calls are expected to be rejected as usage errors.
  EXPECT_EQ(runCli({"join", out, source, "--drop-bases", "a,b,c", "--force"}).exitCode, 2);
  EXPECT_EQ(runCli({"join", out, source, "--legend", "4", "--force"}).exitCode, 2);
}

} // namespace

namespace {

// A request moved onto the block grid is told in one line; --quiet silences notes, not errors.
TEST(TransformCommands, NotesTellWhatWasAlignedUnlessQuiet) {
  testsupport::ScratchDir dir;
  const std::string source = fixturePath("ff420_227x149_q31.jpg"), out = dir.path("out.jpg");
  testsupport::CliResult r = runCli({"crop", source, out, "100x100+3+5", "--force"});
  EXPECT_EQ(r.exitCode, 0);
  // Moving the corner 3,5 to 0,0 grows the frame by 3 and 5 to 103x105.
  EXPECT_EQ(r.standardErr, "quiltkit-cli crop: frame aligned to the 16\u00d716 block grid: 103x105+0+0\n");
  // The 17x17 drop at x 20 covers columns 20 to 36. The only grid block starting inside them, at
  // 32, would run to 48, so no whole block fits and the status is still 0.
  r = runCli({"drop", out, fixturePath("ff420_17x17_q5.jpg"), dir.path("dropped.jpg"), "--x", "20", "--y", "0"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardErr,
            "quiltkit-cli drop: no whole block of the 16\u00d716 grid lies under 17x17+20+0: the base is unchanged\n");
  // The corner moves up from x 3 to 16, cutting 13 columns: 100 - 13 = 87, which ends at 103, the
  // base's right edge. The height is cut to 64, the whole 16-row blocks inside 75.
  r = runCli({"drop", out, fixturePath("ff420_100x75_q2.jpg"), dir.path("dropped.jpg"), "--x", "3", "--force"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardErr,
            "quiltkit-cli drop: drop placed on the 16\u00d716 block grid: 87x64+16+0 (asked for 100x75+3+0)\n");
  // Join gives two notes for one frame: first the crop's alignment to 35x37, then the cut to 32x32
  // that lets it fit its cell.
  r = runCli({"join", out, source + "@32x32+3+5", "--columns", "1", "--rows", "1", "--force"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardErr,
            "quiltkit-cli join: frame 1: frame aligned to the 16\u00d716 block grid: 35x37+0+0\n"
            "quiltkit-cli join: frame 1 (" +
                source +
                "): 35x37 placed as 32x32 on the 16x16 block grid: 3 columns at the right, 5 "
                "rows at the bottom cut\n");
  // With --quiet the same aligned crop prints nothing at all.
  r = runCli({"crop", source, out, "100x100+3+5", "--quiet", "--force"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardErr, "");
  // An offset past the 227-pixel width is still reported under --quiet, and the existing output is
  // left as it was.
  r = runCli({"crop", source, out, "100x100+300+5", "--quiet", "--force"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.standardErr.find("Invalid crop request"), std::string::npos);
  EXPECT_NE(r.standardErr.find("not written (left as it was)"), std::string::npos);
}

} // namespace
