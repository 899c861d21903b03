// SPDX-License-Identifier: MIT
// Cell and canvas sizes of a project layout, and the layouts refused
// before anything is written.
#include <gtest/gtest.h>

#include "project/join_layout.h"
#include "support/test_files.h"

namespace {

project::FrameEntry frame(int width, int height) {
  project::FrameEntry f;
  f.path = "/nonexistent/frame.jpg";
  f.frame.region = {0, 0, width, height};
  return f;
}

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
    EXPECT_EQ(report.result, project::JoinResult::InvalidLayout) << c.name;
    EXPECT_TRUE(dir.entries().empty()) << c.name;
  }
  EXPECT_EQ(project::joinFrames({}, project::JoinLayout{}, out, {}).result, project::JoinResult::NoFrames);
  EXPECT_TRUE(dir.entries().empty()) << "nothing may be left behind";
}

TEST(JoinGeometry, TheGridProposedHoldsTheFramesNearestToSquareOrAsTheUserLastChoseIt) {
  project::JoinLayout untouched; // 5 x 2 as the program starts, never confirmed
  project::JoinLayout chosen5x2 = layoutOf(5, 2, 16, 16);
  chosen5x2.chosen = true;
  project::JoinLayout chosen1x4 = layoutOf(1, 4, 16, 16);
  chosen1x4.chosen = true;
  const struct {
    int frames;
    const project::JoinLayout& last;
    project::GridSize grid;
  } cases[] = {
      {1, untouched, {1, 1}},  {2, untouched, {2, 1}},  {3, untouched, {2, 2}}, {4, untouched, {2, 2}},
      {5, untouched, {3, 2}},  {7, untouched, {3, 3}},  {10, untouched, {4, 3}}, {20, untouched, {5, 4}},
      {0, untouched, {1, 1}},  // an empty list is not saved; the proposal still is a grid
      {10, chosen5x2, {5, 2}}, // the user's grid holds them exactly
      {6, chosen5x2, {5, 2}},  // and with four empty cells in its last row
      {11, chosen5x2, {4, 3}}, // too small now
      {5, chosen5x2, {3, 2}},  // a whole row would stay empty
      {1, chosen5x2, {1, 1}},  // one frame on a canvas of nine empty cells: no
      {3, chosen1x4, {2, 2}},  // an empty row
      {4, chosen1x4, {1, 4}},  // a column of four, as chosen
  };
  for (const auto& c : cases)
    EXPECT_EQ(project::proposedGrid(c.frames, c.last), c.grid) << c.frames << " " << c.last.columns << "x" << c.last.rows;
}

TEST(JoinGeometry, DropFilesAreNamedAfterTheBlockSize) {
  EXPECT_EQ(project::dropFilePath("drop/logo", 16, 16), "drop/logo_2x2.jpg");
  EXPECT_EQ(project::dropFilePath("drop/logo", 8, 8), "drop/logo_1x1.jpg");
  EXPECT_EQ(project::dropFilePath("drop/legend1", 16, 8), "drop/legend1_2x1.jpg");
}

} // namespace
