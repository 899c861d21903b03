// SPDX-License-Identifier: MIT
// Cell and canvas sizes of a project layout, and the layouts refused
// before anything is written.
#include <gtest/gtest.h>

#include "project/join_layout.h"
#include "support/test_files.h"

namespace {

// The path names no real file, because geometry needs only the region's size and the refusals
// below must come before any file is opened.
project::FrameEntry frame(int width, int height) {
  project::FrameEntry f;
  f.path = "/nonexistent/frame.jpg";
  f.frame.region = {0, 0, width, height};
  return f;
}

// Builds a layout with the given grid and spacings; every other field keeps JoinLayout's defaults.
project::JoinLayout layoutOf(int columns, int rows, int spacingH, int spacingV) {
  project::JoinLayout layout;
  layout.columns = columns;
  layout.rows = rows;
  layout.spacingH = spacingH;
  layout.spacingV = spacingV;
  return layout;
}

TEST(JoinGeometry, CellsTakeTheWidestAndTallestFrame) {
  struct Case {
    std::vector<project::FrameEntry> frames;
    int columns, rows, spacingH, spacingV;
    int64_t cellW, cellH, canvasW, canvasH;
  };
  // A cell is the widest and tallest frame plus spacing, and the canvas is count times cell minus
  // one spacing. In the third case that gives 96+4 = 100 and 72+0 = 72, so 3*100-4 = 296 by 72.
  const Case cases[] = {
      {{frame(100, 80)}, 5, 2, 16, 16, 116, 96, 564, 176},
      {{frame(96, 64), frame(64, 48), frame(96, 64)}, 2, 2, 16, 16, 112, 80, 208, 144},
      {{frame(96, 32), frame(40, 72)}, 3, 1, 4, 0, 100, 72, 296, 72},
  };
  for (const Case& c : cases) {
    project::JoinGeometry g = project::joinGeometry(c.frames, layoutOf(c.columns, c.rows, c.spacingH, c.spacingV));
    EXPECT_EQ(g.cellWidth, c.cellW);
    EXPECT_EQ(g.cellHeight, c.cellH);
    EXPECT_EQ(g.canvasWidth, c.canvasW);
    EXPECT_EQ(g.canvasHeight, c.canvasH);
  }
}

TEST(JoinGeometry, RefusesLayoutsWithoutACanvasBeforeWritingAnything) {
  struct Case {
    const char* name;
    int columns, rows, spacingH, spacingV;
  };
  // The refused cases are a zero or negative count, a negative spacing larger than the frame
  // (100-200 = -100), a canvas 1000*116-16 = 115984 wide, and one 2*(100+2147483000)-2147483000,
  // over two billion, wide.
  const Case cases[] = {
      {"no columns", 0, 2, 16, 16},
      {"negative columns", -3, 2, 16, 16},
      {"no rows", 5, 0, 16, 16},
      {"spacing eats the cell", 5, 2, -200, 16},
      {"canvas beyond the largest image", 1000, 2, 16, 16},
      {"huge spacing", 2, 2, 2147483000, 16},
  };
  const testsupport::ScratchDir dir;
  const std::string out = dir.path("out.jpg");
  for (const Case& c : cases) {
    project::JoinReport report = project::joinFrames({frame(100, 80), frame(100, 80)},
                                                     layoutOf(c.columns, c.rows, c.spacingH, c.spacingV), out, {});
    // Every refusal must also leave the output directory empty.
    EXPECT_EQ(report.result, project::JoinResult::InvalidLayout) << c.name;
    EXPECT_TRUE(dir.entries().empty()) << c.name;
  }
  // An empty frame list gets its own result, NoFrames, and is not treated as a bad layout.
  EXPECT_EQ(project::joinFrames({}, project::JoinLayout{}, out, {}).result, project::JoinResult::NoFrames);
  EXPECT_TRUE(dir.entries().empty()) << "nothing may be left behind";
}

TEST(JoinGeometry, TheGridProposedHoldsTheFramesNearestToSquareOrAsTheUserLastChoseIt) {
  project::JoinLayout untouched; // 5 x 2 as the program starts, never confirmed
  project::JoinLayout chosen5x2 = layoutOf(5, 2, 16, 16);
  // chosen marks a grid the user confirmed; an untouched layout is ignored, and the grid nearest
  // to square is proposed instead.
  chosen5x2.chosen = true;
  project::JoinLayout chosen1x4 = layoutOf(1, 4, 16, 16);
  chosen1x4.chosen = true;
  const struct {
    int frames;
    const project::JoinLayout& last;
    project::GridSize grid;
  } cases[] = {
      {1, untouched, {1, 1}},  {2, untouched, {2, 1}}, {3, untouched, {2, 2}},  {4, untouched, {2, 2}},
      {5, untouched, {3, 2}},  {7, untouched, {3, 3}}, {10, untouched, {4, 3}}, {20, untouched, {5, 4}},
      {0, untouched, {1, 1}},  // an empty list is not saved; the proposal still is a grid
      {10, chosen5x2, {5, 2}}, // the user's grid holds them exactly
      {6, chosen5x2, {5, 2}},  // and with four empty cells in its last row
      {11, chosen5x2, {4, 3}}, // too small now
      {5, chosen5x2, {3, 2}},  // a whole row would stay empty
      {1, chosen5x2, {1, 1}},  // one frame on a canvas of nine empty cells: no
      {3, chosen1x4, {2, 2}},  // an empty row
      {4, chosen1x4, {1, 4}},  // a column of four, as chosen
  };
  // In the untouched cases the proposal is the smallest grid with columns at least rows that holds
  // every frame, e.g. 7 gives 3x3 and 10 gives 4x3. A chosen grid stays while it holds every frame
  // and no whole row is left empty.
  for (const auto& c : cases)
    EXPECT_EQ(project::proposedGrid(c.frames, c.last), c.grid)
        << c.frames << " " << c.last.columns << "x" << c.last.rows;
}

TEST(JoinGeometry, TheReportNamesMissingFramesApartFromMissingLogosAndLegends) {
  // The missing entries refer to these frames by index, while the text numbers them from 1 and
  // adds their titles.
  std::vector<project::FrameEntry> frames(3);
  frames[0].title = "kite.jpg";
  frames[1].title = "honey.jpg";
  frames[2].title = "water.jpg";
  using P = project::FramePart;
  const struct {
    std::vector<project::MissingFrame> missing;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{{1, "its cell lies outside the 8x8 canvas", P::Frame}},
       "One frame is missing from the project image:\n2 honey.jpg: its cell lies outside the 8x8 canvas"},
      {{{0, "its logo was not added: cannot read logo_2x2.jpg", P::Logo}},
       "One frame was placed without its logo or legend:\n1 kite.jpg: its logo was not added: cannot read "
       "logo_2x2.jpg"},
      {{{0, "gone", P::Frame},
        {1, "its logo was not added: x", P::Logo},
        {2, "its legend 2 was not added: y", P::Legend},
        {1, "its legend 1 was not added: z", P::Legend}},
       "One frame is missing from the project image:\n1 kite.jpg: gone\n\n"
       "3 frames were placed without their logo or legend:\n2 honey.jpg: its logo was not added: x\n"
       "3 water.jpg: its legend 2 was not added: y\n2 honey.jpg: its legend 1 was not added: z"},
  };
  // Frames missing whole come first, then frames placed without a logo or legend, with a blank
  // line between the groups. Each group keeps the given order, and its heading is singular or
  // plural by count.
  for (const auto& c : cases) EXPECT_EQ(project::missingPartsText(frames, c.missing), c.text);
}

TEST(JoinGeometry, AFramesDropFilesAreNamedByItsGridAndAskedForWhenMissing) {
  project::FrameEntry f;
  f.frame.region = {0, 0, 64, 32};
  f.frame.blockWidth = f.frame.blockHeight = 16;
  f.frame.imageWidth = 64;
  f.frame.imageHeight = 32;
  const project::DropFileBases bases = {"/s/drop/logo", "/s/drop/legend1", "/s/drop/legend2", "/s/drop/legend3"};
  // When no logo or legend is asked for, no drop file is needed.
  EXPECT_TRUE(project::dropFilesOf(f, bases).empty());
  f.dropLogo = true;
  f.dropLegend = 3;
  // Both names end in _2x2 from the 16-pixel blocks, and legend 3 takes the legend3 base.
  const std::vector<project::DropFileNeed> needs = project::dropFilesOf(f, bases);
  ASSERT_EQ(needs.size(), 2u);
  EXPECT_EQ(needs[0].part, project::FramePart::Logo);
  EXPECT_EQ(needs[0].path, "/s/drop/logo_2x2.jpg");
  EXPECT_EQ(needs[1].part, project::FramePart::Legend);
  EXPECT_EQ(needs[1].legend, 3);
  EXPECT_EQ(needs[1].path, "/s/drop/legend3_2x2.jpg");
  // The question lists each absent file with what the frame would lose, then asks once.
  EXPECT_EQ(project::missingDropFilesQuestion(needs),
            "The logo file /s/drop/logo_2x2.jpg does not exist: the frame would be saved without its logo.\n"
            "The legend 3 file /s/drop/legend3_2x2.jpg does not exist: the frame would be saved without its "
            "legend.\n\nAdd the frame all the same?");
}

TEST(JoinGeometry, DropFilesAreNamedAfterTheBlockSize) {
  // The suffix is the block size divided by 8 in each direction, width first, so 16 by 8 gives
  // _2x1.
  EXPECT_EQ(project::dropFilePath("drop/logo", 16, 16), "drop/logo_2x2.jpg");
  EXPECT_EQ(project::dropFilePath("drop/logo", 8, 8), "drop/logo_1x1.jpg");
  EXPECT_EQ(project::dropFilePath("drop/legend1", 16, 8), "drop/legend1_2x1.jpg");
}

} // namespace
