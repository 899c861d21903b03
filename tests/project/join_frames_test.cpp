// SPDX-License-Identifier: MIT
// Joining frames into a grid, judged by ffmpeg: canvas size, frames at
// their cells on the block grid, grey elsewhere, the comment, failures of
// single steps.
#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "project/join_layout.h"
#include "support/exif_writer.h"
#include "support/image_planes.h"
#include "support/jpeg_judges.h"
#include "support/jpeg_segments.h"
#include "support/metadata_reader.h"
#include "support/pixel_measures.h"
#include "support/test_files.h"
#include "transform/drivers.h"

namespace {

using testsupport::fixturePath;
using testsupport::ImagePlanes;

// Sample level that every cell or gap not covered by a frame shows on the joined canvas;
// uniformRegion compares against it.
constexpr int kMidGrey = 128;
// The JPEG COM marker code; comments() collects the payload of every segment carrying it.
constexpr int kCom = 0xFE;

// Builds an entry that cuts region (x, y, w, h) from the file at path; every other field keeps its
// default, including block size and orientation.
project::FrameEntry frame(const std::string& path, int x, int y, int w, int h) {
  project::FrameEntry f;
  f.path = path;
  f.frame.region = {x, y, w, h};
  return f;
}

// Returns the text of each comment segment in the order the file lists them, so a test can check
// both which comments the join wrote and their sequence.
std::vector<std::string> comments(const std::string& path) {
  std::vector<std::string> found;
  for (const testsupport::Segment& s : testsupport::listSegments(testsupport::readFileBytes(path)))
    if (s.marker == kCom) found.emplace_back(s.data.begin(), s.data.end());
  return found;
}

TEST(JoinFrames, OneFrameMakesTheCanvasWithTheComment) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("joined.jpg");
  project::JoinLayout layout; // 5 columns, 2 rows, spacing 16
  layout.comment = "project note";
  // The default layout gives cells of 100+16 by 80+16, so the canvas is 5*116-16 = 564 wide and
  // 2*96-16 = 176 tall: columns times cell, less one trailing spacing. CopyNone keeps the source's
  // own comment out, so only the project comment is left.
  project::JoinReport report =
      project::joinFrames({frame(fixturePath("ff420_227x149_q31.jpg"), 16, 16, 100, 80)}, layout, out, {},
                          transform::WriteOptions{.copyMode = transform::MarkerCopyMode::CopyNone});
  EXPECT_EQ(report.result, project::JoinResult::Done);
  EXPECT_EQ(report.failedSteps, 0);
  ImagePlanes joined = testsupport::judgePlanes(out);
  ImagePlanes source = testsupport::judgePlanes(fixturePath("ff420_227x149_q31.jpg"));
  EXPECT_EQ(joined.width, 564);
  EXPECT_EQ(joined.height, 176);
  // The frame's partial last iMCU column (x 96..99) is grey on the larger canvas.
  EXPECT_TRUE(testsupport::sameRegion(joined, 0, 0, source, 16, 16, 96, 80));
  // Everything right of the 96 copied columns, over the full canvas height, is fill.
  EXPECT_TRUE(testsupport::uniformRegion(joined, 96, 0, 564 - 96, 176, kMidGrey));
  // Below the frame's 80 rows, under its 96 copied columns, is fill as well.
  EXPECT_TRUE(testsupport::uniformRegion(joined, 0, 80, 96, 176 - 80, kMidGrey));
  EXPECT_EQ(comments(out), std::vector<std::string>{"project note"});
  // Only the output remains, so any intermediate file the join used is gone.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"joined.jpg"}) << "no intermediate file left";
}

TEST(JoinFrames, ThreeFramesOnTheSixteenPixelGrid) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("joined.jpg");
  std::string a = fixturePath("ff420_227x149_q31.jpg"), b = fixturePath("ff420_100x75_q2.jpg");
  project::JoinLayout layout;
  layout.columns = 2;
  layout.comment = "three";
  // With 2 columns and the default rows, cells are 96+16 = 112 by 64+16 = 80, so the canvas is
  // 2*112-16 = 208 by 2*80-16 = 144. Frames fill the cells row by row, so frame 1 starts at x 112
  // and frame 2 at y 80.
  project::JoinReport report = project::joinFrames(
      {frame(a, 0, 0, 96, 64), frame(b, 16, 16, 64, 48), frame(a, 112, 64, 96, 64)}, layout, out, {});
  EXPECT_EQ(report.failedSteps, 0);
  ImagePlanes joined = testsupport::judgePlanes(out);
  ImagePlanes pa = testsupport::judgePlanes(a), pb = testsupport::judgePlanes(b);
  EXPECT_EQ(joined.width, 208);
  EXPECT_EQ(joined.height, 144);
  EXPECT_TRUE(testsupport::sameRegion(joined, 0, 0, pa, 0, 0, 96, 64));
  EXPECT_TRUE(testsupport::sameRegion(joined, 112, 0, pb, 16, 16, 64, 48)); // tables merged (q31 canvas, q2 frame)
  EXPECT_TRUE(testsupport::sameRegion(joined, 0, 80, pa, 112, 64, 96, 64));
  // The 16-pixel gap between the two columns stays fill down the whole canvas.
  EXPECT_TRUE(testsupport::uniformRegion(joined, 96, 0, 16, 144, kMidGrey));
  EXPECT_TRUE(testsupport::uniformRegion(joined, 112, 80, 96, 64, kMidGrey)) << "the fourth cell stays grey";
  // The project comment first, then the first source's own comment (copied through every step).
  std::vector<std::string> found = comments(out);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], "three");
  // rfind at position 0 can only match at the start, so this checks that the second comment begins
  // with Lavc without fixing the rest of its text.
  EXPECT_EQ(found[1].rfind("Lavc", 0), 0u);
}

TEST(JoinFrames, SpacingOffTheGridMovesTheFrameToTheNextGridLine) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("joined.jpg");
  std::string source = fixturePath("gray_100x75.jpg"); // 8 x 8 blocks
  project::JoinLayout layout;
  layout.columns = 2;
  layout.rows = 1;
  layout.spacingH = layout.spacingV = 4;
  // Cells are 96+4 = 100 wide, so the second cell starts at x 100, off the 8-pixel block grid. The
  // frame moves right to 104, and the 2*100-4 = 196 wide canvas leaves it 196-104 = 92 columns.
  project::JoinReport report =
      project::joinFrames({frame(source, 0, 0, 96, 64), frame(source, 0, 8, 96, 64)}, layout, out, {},
                          transform::WriteOptions{.coding = transform::CodingMethod::Huffman});
  EXPECT_EQ(report.failedSteps, 0);
  ImagePlanes joined = testsupport::judgePlanes(out), planes = testsupport::judgePlanes(source);
  EXPECT_EQ(joined.width, 196);
  // Asked for at x 100, the second frame lands at 104 and keeps what fits (92 columns, to the edge).
  EXPECT_TRUE(testsupport::sameRegion(joined, 104, 0, planes, 0, 8, 92, 64));
  // The 8 columns between the first frame's end at 96 and the moved second frame at 104 stay fill.
  EXPECT_TRUE(testsupport::uniformRegion(joined, 96, 0, 8, 64, kMidGrey));
}

TEST(JoinFrames, ElevenFramesInTenCellsLoseTheLast) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("joined.jpg");
  std::string source = fixturePath("gray_100x75.jpg");
  std::vector<project::FrameEntry> frames;
  // The offsets 8*(i%8) and 8*(i%5) stay on the 8-pixel block grid, so each 32x32 cut is exact.
  // The eleventh frame has no cell in the default 5 by 2 grid.
  for (int i = 0; i < 11; i++) frames.push_back(frame(source, 8 * (i % 8), 8 * (i % 5), 32, 32));
  project::JoinReport report = project::joinFrames(frames, project::JoinLayout{}, out, {});
  EXPECT_EQ(report.result, project::JoinResult::Done);
  // The frame left out counts as one failed step, yet the result stays Done because the other ten
  // were written.
  EXPECT_EQ(report.failedSteps, 1);
  EXPECT_EQ(report.framesPlaced, 10);
  ASSERT_EQ(report.missing.size(), 1u);
  // missing counts frames from 0, so 10 is the eleventh. The reason names the canvas: 5*48-16 =
  // 224 by 2*48-16 = 80.
  EXPECT_EQ(report.missing[0].frame, 10);
  EXPECT_EQ(report.missing[0].reason, "its cell lies outside the 224x80 canvas");
  ImagePlanes joined = testsupport::judgePlanes(out), planes = testsupport::judgePlanes(source);
  EXPECT_EQ(joined.width, 5 * 48 - 16);
  EXPECT_EQ(joined.height, 2 * 48 - 16);
  // Frame i sits in column i%5 and row i/5 at a 48-pixel pitch. For example, frame 7 is at (96,
  // 48) and holds the source from (56, 16).
  for (int i = 0; i < 10; i++)
    EXPECT_TRUE(testsupport::sameRegion(joined, 48 * (i % 5), 48 * (i / 5), planes, 8 * (i % 8), 8 * (i % 5), 32, 32))
        << "frame " << i;
}

TEST(JoinFrames, OutputMayBeTheFirstFramesSource) {
  testsupport::ScratchDir dir;
  std::string path = dir.path("photo.jpg");
  testsupport::copyFixture("ff420_227x149_q31.jpg", path);
  ImagePlanes before = testsupport::judgePlanes(path);
  project::JoinLayout layout;
  layout.columns = 1;
  layout.rows = 1;
  // Output and source share one path, so the frame must be read before the output replaces the
  // file. The 1 by 1 layout gives a canvas of 64+16-16 = 64, the frame alone.
  project::JoinReport report = project::joinFrames({frame(path, 32, 32, 64, 64)}, layout, path, {});
  EXPECT_EQ(report.failedSteps, 0);
  ImagePlanes after = testsupport::judgePlanes(path);
  EXPECT_EQ(after.width, 64);
  // The cut starts at 32,32, on the 16-pixel grid, so it matches the old file exactly.
  EXPECT_TRUE(testsupport::sameRegion(after, 0, 0, before, 32, 32, 64, 64));
}

TEST(JoinFrames, LogoAndLegendGoIntoTheFrameCorners) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("joined.jpg");
  std::string source = fixturePath("ff420_227x149_q31.jpg");
  // Drop files for 16 x 16 blocks: logo_2x2.jpg and legend2_2x2.jpg.
  std::string logo = dir.path("logo_2x2.jpg"), legend = dir.path("legend2_2x2.jpg");
  // cropJpegFile returns 1 when the crop is written. The logo is a 32x16 crop of another fixture
  // from its origin, and the legend a 48x32 crop at 48,32, both written without markers.
  ASSERT_EQ(transform::cropJpegFile(fixturePath("ff420_100x75_q2.jpg").c_str(), logo.c_str(), {0, 0, 32, 16}, "",
                                    transform::WriteOptions{.copyMode = transform::MarkerCopyMode::CopyNone}),
            1);
  ASSERT_EQ(transform::cropJpegFile(fixturePath("ff420_100x75_q2.jpg").c_str(), legend.c_str(), {48, 32, 48, 32}, "",
                                    transform::WriteOptions{.copyMode = transform::MarkerCopyMode::CopyNone}),
            1);
  project::FrameEntry f = frame(source, 0, 0, 128, 96);
  // With 16-pixel blocks the join looks for drop files ending in _2x2, which are the names made
  // above.
  f.frame.blockWidth = f.frame.blockHeight = 16;
  f.dropLogo = true;
  // dropLegend picks a legend by number: 2 selects the legend2 base, the third entry of bases
  // (logo, legend1, legend2, legend3).
  f.dropLegend = 2;
  project::JoinLayout layout;
  layout.columns = layout.rows = 1;
  project::DropFileBases bases = {dir.path("logo"), dir.path("legend1"), dir.path("legend2"), dir.path("legend3")};
  project::JoinReport report = project::joinFrames({f}, layout, out, bases);
  EXPECT_EQ(report.failedSteps, 0);
  ImagePlanes joined = testsupport::judgePlanes(out), logoPlanes = testsupport::judgePlanes(logo),
              legendPlanes = testsupport::judgePlanes(legend), sourcePlanes = testsupport::judgePlanes(source);
  // The logo goes into the frame's bottom-left corner: 96-16 = 80 gives its top row.
  EXPECT_TRUE(testsupport::sameRegion(joined, 0, 80, logoPlanes, 0, 0, 32, 16));
  // The legend goes into the bottom-right corner: 128-48 = 80 and 96-32 = 64.
  EXPECT_TRUE(testsupport::sameRegion(joined, 80, 64, legendPlanes, 0, 0, 48, 32));
  // Neither overlay reaches above row 64, so that part still matches the source.
  EXPECT_TRUE(testsupport::sameRegion(joined, 0, 0, sourcePlanes, 0, 0, 128, 64));
}

// Every frame with a failed step is named with a reason from the drivers'
// messages; the output is what the steps that worked wrote.
TEST(JoinFrames, MissingFramesAreNamedWithTheirReason) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("joined.jpg"), png = dir.path("photo.jpg");
  // Eight bytes that are not a JPEG, under a .jpg name, so the failure comes from reading the
  // content and not from the file name.
  testsupport::writeFileBytes(png, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A});
  std::string a = fixturePath("ff420_227x149_q31.jpg");
  project::FrameEntry withLogo = frame(a, 0, 0, 64, 48);
  withLogo.dropLogo = true;
  // This frame asks for a logo on 16-pixel blocks, but no drop file exists in dir, so only its
  // logo step fails.
  withLogo.frame.blockWidth = withLogo.frame.blockHeight = 16;
  project::DropFileBases bases = {dir.path("logo"), dir.path("legend1"), dir.path("legend2"), dir.path("legend3")};
  project::JoinLayout layout;
  layout.columns = 4;
  layout.rows = 1;
  transform::DriverLog log;
  transform::WriteOptions options;
  options.log = &log;
  options.quiet = true;
  // Four columns of 64+16 = 80 give a 4*80-16 = 304 wide canvas, with frames 0 to 3 at x 0, 80,
  // 160 and 240.
  project::JoinReport report = project::joinFrames({frame(a, 0, 0, 64, 48), frame(png, 0, 0, 64, 48),
                                                    frame(fixturePath("ff444_100x75_q10.jpg"), 0, 0, 64, 48), withLogo},
                                                   layout, out, bases, options);
  ASSERT_EQ(report.missing.size(), 3u);
  EXPECT_EQ(report.missing[0].frame, 1);
  EXPECT_EQ(report.missing[0].reason, "cannot read " + png + ": Not a JPEG file: starts with 0x89 0x50");
  EXPECT_EQ(report.missing[1].frame, 2);
  // The first frame fixes the sampling of the canvas, so a later frame with other sampling is
  // refused whole.
  EXPECT_EQ(report.missing[1].reason, "its sampling differs from the first frame's");
  EXPECT_EQ(report.missing[2].frame, 3);
  EXPECT_EQ(report.missing[2].reason, "its logo was not added: cannot read " + dir.path("logo_2x2.jpg") +
                                          ": Cannot open input file: No such file or directory");
  const project::FramePart parts[] = {report.missing[0].part, report.missing[1].part, report.missing[2].part};
  EXPECT_EQ(parts[0], project::FramePart::Frame);
  EXPECT_EQ(parts[1], project::FramePart::Frame);
  EXPECT_EQ(parts[2], project::FramePart::Logo); // the frame itself is there
  EXPECT_EQ(report.framesPlaced, 2);             // the first, and the last without its logo
  EXPECT_FALSE(report.cancelled);
  EXPECT_FALSE(log.messages.empty()) << "the caller's log receives every step's messages";
  ImagePlanes joined = testsupport::judgePlanes(out), source = testsupport::judgePlanes(a);
  // Frame 3 lands in the fourth cell at x 240 and matches its source, since no logo was drawn over
  // it.
  EXPECT_TRUE(testsupport::sameRegion(joined, 240, 0, source, 0, 0, 64, 48));
  // Cells 1 and 2, with the gaps around them, from x 80 to 224, stay fill.
  EXPECT_TRUE(testsupport::uniformRegion(joined, 80, 0, 144, 48, kMidGrey));
}

// Progress after every frame; a false answer stops the save after that frame.
TEST(JoinFrames, ProgressAndCancellation) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("joined.jpg"), source = fixturePath("gray_100x75.jpg");
  project::JoinLayout layout;
  layout.columns = 3;
  layout.rows = 1;
  layout.comment = "never written";
  std::vector<project::FrameEntry> frames(3, frame(source, 0, 0, 32, 32));
  std::vector<std::pair<int, int>> calls;
  // The callback runs after each placed frame with the count done and the total. Returning false
  // at done 2 stops the join before the third frame.
  project::JoinReport report = project::joinFrames(frames, layout, out, {}, {}, [&](int done, int count) {
    calls.emplace_back(done, count);
    return done < 2;
  });
  // There is no third call, because the second answer already stopped the join.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
  EXPECT_TRUE(report.cancelled);
  EXPECT_EQ(report.framesPlaced, 2);
  EXPECT_TRUE(report.missing.empty());
  ImagePlanes joined = testsupport::judgePlanes(out), planes = testsupport::judgePlanes(source);
  // Three 32-pixel frames give 48-pixel cells and a 3*48-16 = 128 wide canvas. The full layout's
  // size is kept even when saving stops early.
  EXPECT_EQ(joined.width, 3 * 48 - 16);
  EXPECT_TRUE(testsupport::sameRegion(joined, 48, 0, planes, 0, 0, 32, 32));
  EXPECT_TRUE(testsupport::uniformRegion(joined, 96, 0, 32, 32, kMidGrey)) << "the third frame was not placed";
  EXPECT_TRUE(comments(out).empty()) << "the comment belongs to the last placing step";
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"joined.jpg"}) << "no intermediate file left";
}

// A stop request in the write options (Cancel of the desktop program's
// progress dialog), before the first frame, between frames or after the
// last: nothing is written, the old output stays, no file is left.
TEST(JoinFrames, StopRequestWritesNothing) {
  // stopAfter 0 sets the flag before the join starts, 1 sets it from the first progress call
  // (between frames), and 3 sets it after the last frame.
  for (int stopAfter : {0, 1, 3}) {
    SCOPED_TRACE(stopAfter);
    testsupport::ScratchDir dir;
    const std::string out = dir.path("joined.jpg");
    const std::vector<uint8_t> previous = {'o', 'l', 'd'};
    testsupport::writeFileBytes(out, previous);
    project::JoinLayout layout;
    layout.columns = 3;
    layout.rows = 1;
    std::atomic<bool> stop{stopAfter == 0};
    transform::WriteOptions options;
    options.stop = &stop;
    const std::vector<project::FrameEntry> frames(3, frame(fixturePath("gray_100x75.jpg"), 0, 0, 32, 32));
    // The callback always answers true, so only the stop flag ends the save.
    const project::JoinReport report = project::joinFrames(frames, layout, out, {}, options, [&](int done, int) {
      if (done == stopAfter) stop = true;
      return true;
    });
    EXPECT_TRUE(report.cancelled);
    // A stop request is not a failure, so the result stays Done, and no frame counts as placed
    // when nothing is written.
    EXPECT_EQ(report.framesPlaced, 0);
    EXPECT_EQ(report.result, project::JoinResult::Done);
    // The earlier content of out is unchanged byte for byte.
    EXPECT_EQ(testsupport::readFileBytes(out), previous);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"joined.jpg"});
  }
}

} // namespace

namespace {

// A frame whose file changed, or was deleted, since it was added is missing
// with that reason and its cell stays grey; an unchanged one is placed.
TEST(JoinFrames, FramesWhoseFileChangedSinceTheyWereAddedAreMissing) {
  testsupport::ScratchDir dir;
  const std::string out = dir.path("joined.jpg"), kept = dir.path("kept.jpg"), replaced = dir.path("replaced.jpg"),
                    deleted = dir.path("deleted.jpg");
  for (const std::string& path : {kept, replaced, deleted}) testsupport::copyFixture("ff420_227x149_q31.jpg", path);
  std::vector<project::FrameEntry> frames = {frame(kept, 0, 0, 64, 48), frame(replaced, 0, 0, 64, 48),
                                             frame(deleted, 0, 0, 64, 48)};
  // Each identity is read while all three files still match, standing for the moment the frames
  // were added.
  for (project::FrameEntry& f : frames) f.identity = project::readFileIdentity(f.path);
  testsupport::copyFixture("ff420_100x75_q2.jpg", replaced); // another image behind the same name
  // Removed after its identity was taken, so the read fails with the system's message rather than
  // an identity mismatch.
  std::remove(deleted.c_str());
  project::JoinLayout layout;
  layout.columns = 3;
  layout.rows = 1;
  const project::JoinReport report = project::joinFrames(frames, layout, out, {});
  ASSERT_EQ(report.missing.size(), 2u);
  EXPECT_EQ(report.missing[0].frame, 1);
  EXPECT_EQ(report.missing[0].reason, "its file has changed on disk since the frame was added");
  EXPECT_EQ(report.missing[1].frame, 2);
  EXPECT_EQ(report.missing[1].reason, "cannot read " + deleted + ": No such file or directory");
  EXPECT_EQ(report.framesPlaced, 1);
  const ImagePlanes joined = testsupport::judgePlanes(out), source = testsupport::judgePlanes(kept);
  EXPECT_TRUE(testsupport::sameRegion(joined, 0, 0, source, 0, 0, 64, 48));
  // Cells 1 and 2 and the gaps, from x 80 to the end of the 3*80-16 = 224 wide canvas, stay fill.
  EXPECT_TRUE(testsupport::uniformRegion(joined, 80, 0, 144, 48, kMidGrey));
}

// An output that cannot be written is known before any frame is cut.
TEST(JoinFrames, UnwritableOutputIsRefusedFirst) {
  testsupport::ScratchDir dir;
  const project::JoinReport report = project::joinFrames({frame(fixturePath("ff420_227x149_q31.jpg"), 0, 0, 64, 48)},
                                                         project::JoinLayout{}, dir.path("missing/joined.jpg"), {});
  EXPECT_EQ(report.result, project::JoinResult::NoTempFile);
  EXPECT_EQ(report.systemError, ENOENT);
  // Nothing was created in dir.
  EXPECT_TRUE(dir.entries().empty());
}

TEST(JoinFrames, TheGridSaysWhatItIs) {
  // Skipped where ffmpeg is absent, since the shown image is judged by it.
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  testsupport::ScratchDir dir;
  // The first photo is stored on its side, tagged 6 (shown turned 90 degrees clockwise), with a thumbnail and XMP.
  testsupport::ExifSpec exif;
  exif.orientation = 6;
  exif.dimensions = true;
  exif.width = 227;
  exif.height = 149;
  exif.thumbnail = testsupport::readFixture("h444_24x16_rst2.jpg");
  testsupport::XmpSpec xmp;
  xmp.orientation = 6;
  xmp.width = 227;
  xmp.height = 149;
  const std::string first = dir.path("first.jpg"), out = dir.path("joined.jpg");
  testsupport::writeFileBytes(
      first, testsupport::insertApp1(testsupport::insertSegment(testsupport::readFixture("ff420_227x149_q31.jpg"), 0xE1,
                                                                testsupport::makeXmp(xmp)),
                                     testsupport::makeExif(exif)));
  project::FrameEntry upright = frame(first, 0, 0, 149, 227); // the whole photo as shown
  // Rot90 with a stored size of 227x149 maps the region, given as shown, back onto the stored
  // image.
  upright.frame.orientation = transform::TransformRot90;
  upright.frame.imageWidth = 227;
  upright.frame.imageHeight = 149;
  upright.frame.blockWidth = upright.frame.blockHeight = 16;
  project::JoinLayout layout;
  layout.columns = 2;
  layout.rows = 1;
  // Cells are 149+16 = 165 by 227+16 = 243, so the canvas is 2*165-16 = 314 by 243-16 = 227, and
  // the second cell starts at x 165.
  project::JoinReport report =
      project::joinFrames({upright, frame(fixturePath("ff420_100x75_q2.jpg"), 0, 0, 100, 75)}, layout, out, {},
                          transform::WriteOptions{.coding = transform::CodingMethod::Same});
  EXPECT_EQ(report.failedSteps, 0);
  // cut holds one entry per frame, in frame order, describing what its placement trimmed.
  ASSERT_EQ(report.cut.size(), 2u);
  // The turn trims the 5 rows of the stored bottom edge (the shown left edge); the canvas holds whole blocks.
  EXPECT_EQ(report.cut[0].what, "144x227 placed as 144x224 on the 16x16 block grid: 3 rows at the bottom cut");
  // At x 165 the second frame is off the canvas's 16-pixel grid, so it moves to 176, losing 11
  // columns on the left and 5 on the right, leaving 80 of its 96.
  EXPECT_EQ(report.cut[1].what,
            "100x75 placed as 96x64 on the 16x16 block grid: 4 columns at the right, 11 rows at the bottom cut; then "
            "96x64 at 165,0 placed as 80x64+176+0 on the canvas's 16x16 block grid: 11 columns at the left, 5 "
            "columns at the right cut");

  const std::vector<uint8_t> joined = testsupport::readFileBytes(out);
  const testsupport::ExifFields fields = testsupport::exifFieldsOf(joined);
  // EXIF tag 0x0112 is Orientation, and it is 1 because the grid is stored upright. Tags 0xA002
  // and 0xA003 give the canvas size, 314 by 227.
  EXPECT_EQ(fields.number(fields.ifd0, 0x0112), 1);
  EXPECT_EQ(fields.number(fields.exif, 0xA002), 314);
  EXPECT_EQ(fields.number(fields.exif, 0xA003), 227);
  const std::string packet = testsupport::xmpPacketOf(joined);
  // The XMP packet carries the same orientation and width as the EXIF fields.
  EXPECT_EQ(testsupport::xmpValue(packet, "tiff:Orientation"), "1");
  EXPECT_EQ(testsupport::xmpValue(packet, "exif:PixelXDimension"), "314");

  // ffmpeg, turning what it shows as the tag says, shows the grid upright: the photo as its own tag showed it.
  const testsupport::ShownImage shown = testsupport::ffmpegShown(out), photo = testsupport::ffmpegShown(first);
  ASSERT_EQ(shown.width, 314);
  ASSERT_EQ(shown.height, 227);
  ASSERT_EQ(photo.width, 149);
  int largest = 0;
  // The grid's first 144 by 224 shown samples are compared with the photo as shown, offset 5
  // columns in where the turn dropped the stored bottom rows. A limit of 1 allows for rounding.
  for (int y = 0; y < 224; y++)
    for (int x = 0; x < 144; x++)
      largest =
          std::max(largest, std::abs(shown.samples[size_t(y) * 314 + x] - photo.samples[size_t(y) * 149 + x + 5]));
  EXPECT_LE(largest, 1);

  // Its thumbnail is the grid's, made by the pixel encoder.
  const testsupport::StbImage grid = testsupport::stbDecode(joined),
                              thumbnail = testsupport::stbDecode(fields.thumbnail);
  // 160 by 116 keeps the grid's shape: 227*160/314 = 115.7, rounded to 116.
  ASSERT_EQ(thumbnail.width, 160);
  ASSERT_EQ(thumbnail.height, 116);
  // The full grid is area-reduced to the thumbnail's size, and PSNR in dB measures how closely the
  // thumbnail matches it.
  const double value = testsupport::psnr(
      testsupport::areaReduce(grid.pixels, grid.width, grid.height, grid.channels, 160, 116), thumbnail.pixels);
  std::printf("joined grid 314x227: its thumbnail 160x116, PSNR %.1f dB against the grid reduced\n", value);
  EXPECT_GT(value, 26.0); // a JPEG of quality 85 from a DCT-scaled decode, against an area mean of the full one
}

} // namespace
