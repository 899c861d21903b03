// SPDX-License-Identifier: MIT
// Frames kept to a width-to-height ratio on grids of 8 and 16, with and
// without Endpoint Snap; the ratios offered and the names of ratios reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "gui/frame_ratio.h"

namespace {

using gui::FrameRatio;
using gui::MovingEdges;
using gui::RatioFit;
using transform::FrameRect;

// "WxH+X+Y", for comparing frames with readable failures.
std::string text(const FrameRect& r) {
  // Each field prints as a plain decimal, so two frames have the same text exactly when all four
  // fields match, and a failure shows both frames, as in 320x180+0+0.
  return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
         std::to_string(r.y);
}

// A frame inside a w x h image with its left and top edges on the grid of `block`.
FrameRect randomFrame(std::mt19937& random, int w, int h, int block) {
  FrameRect r;
  // Integer division rounds down to the grid and keeps x below w: with w 300 and block 16, a draw
  // of 299 gives 299 / 16 * 16 = 288.
  r.x = int(random() % w) / block * block;
  r.y = int(random() % h) / block * block;
  // The width runs from 1 to w - x, so the frame is never empty and never passes the right edge:
  // with x 288 and w 300 it is 1 to 12.
  r.width = 1 + int(random() % (w - r.x));
  r.height = 1 + int(random() % (h - r.y));
  return r;
}

// A frame inside a w x h image, its left and top edges on the grid of `block`.
::testing::AssertionResult insideOnGrid(const FrameRect& f, int w, int h, int block) {
  // Emptiness and the image's bounds are checked before the grid, so a frame outside the image is
  // reported as such even if it is also off the grid.
  if (f.width < 1 || f.height < 1 || f.x < 0 || f.y < 0 || f.x + f.width > w || f.y + f.height > h)
    return ::testing::AssertionFailure() << text(f) << " is not inside " << w << "x" << h;
  // Only the left and top edges must be on the grid; the callers check the right and bottom ends
  // themselves, and only with snap.
  if (f.x % block != 0 || f.y % block != 0)
    return ::testing::AssertionFailure() << text(f) << " is not on the grid of " << block;
  return ::testing::AssertionSuccess();
}

constexpr MovingEdges kNewFrame{false, false, true, true}; // a new frame's far corner
constexpr MovingEdges kRight{false, false, true, false};
constexpr MovingEdges kLeft{true, false, false, false};
constexpr MovingEdges kTop{false, true, false, false};
constexpr MovingEdges kBottom{false, false, false, true};
constexpr MovingEdges kTopLeft{true, true, false, false};
constexpr MovingEdges kTopRight{false, true, true, false};
constexpr MovingEdges kBottomLeft{true, false, false, true};

TEST(FrameRatio, FitsDragsAsCloseAsTheGridAllows) {
  struct Case {
    const char* name;
    int imageWidth, imageHeight, block;
    bool snap;
    FrameRatio ratio;
    MovingEdges moving;
    FrameRect proposed, fitted;
  };
  // With snap, an exact 16:9 frame needs both lengths on blocks, so exact widths step by 16 * 16 =
  // 256: a 240 drag fits to 256x144, with its right end at 288 and bottom end at 160. In the 3:2
  // case exact widths step by 48, and 1632 is 16 from the 1616 drag against 32 for 1584. In the
  // top-right case the bottom stays at 150, so 150 is the tallest height and the width follows as
  // 200.
  const Case cases[] = {
      {"new frame, 16:9 exact", 400, 300, 16, false, {16, 9}, kNewFrame, {0, 0, 320, 100}, {0, 0, 320, 180}},
      {"right edge: the nearest exact width",
       400,
       300,
       16,
       false,
       {16, 9},
       kRight,
       {32, 16, 250, 100},
       {32, 16, 256, 144}},
      {"right edge with snap: the exact block multiple a block away",
       400,
       300,
       16,
       true,
       {16, 9},
       kRight,
       {32, 16, 240, 100},
       {32, 16, 256, 144}},
      {"right edge with snap: no exact one within three blocks, the closest",
       400,
       300,
       16,
       true,
       {16, 9},
       kRight,
       {32, 16, 128, 100},
       {32, 16, 128, 64}},
      {"a 3:2 drag of 1616 x 1072 on grid 16 with snap",
       4000,
       3000,
       16,
       true,
       {3, 2},
       kNewFrame,
       {0, 0, 1616, 1072},
       {0, 0, 1632, 1088}},
      {"bottom edge drives the width", 400, 300, 8, false, {3, 2}, kBottom, {0, 0, 50, 100}, {0, 0, 150, 100}},
      {"corner on grid 8 with snap", 400, 300, 8, true, {4, 3}, kNewFrame, {8, 8, 200, 100}, {8, 8, 192, 144}},
      {"left edge on the grid, 1:1 exact", 400, 300, 16, false, {1, 1}, kLeft, {48, 0, 152, 100}, {48, 0, 152, 152}},
      {"top edge on the grid: the exact height a block away",
       400,
       300,
       16,
       false,
       {4, 3},
       kTop,
       {0, 64, 200, 136},
       {0, 80, 160, 120}},
      {"top-left corner: both sides by blocks",
       400,
       300,
       8,
       false,
       {3, 2},
       kTopLeft,
       {48, 40, 152, 110},
       {32, 40, 168, 110}},
      {"top-right corner: the height left limits, right edge exact",
       400,
       300,
       16,
       false,
       {4, 3},
       kTopRight,
       {0, 32, 300, 118},
       {0, 0, 200, 150}},
      {"bottom-left corner: bottom edge exact",
       400,
       300,
       16,
       true,
       {1, 1},
       kBottomLeft,
       {64, 0, 100, 90},
       {64, 0, 100, 96}},
      {"too large: the image's height limits",
       400,
       300,
       16,
       false,
       {16, 9},
       kNewFrame,
       {0, 0, 400, 300},
       {0, 0, 400, 225}},
      {"near the right edge: the room limits",
       400,
       300,
       16,
       false,
       {1, 1},
       kRight,
       {320, 0, 80, 300},
       {320, 0, 80, 80}},
      {"snap reaches the image's partial last block",
       100,
       75,
       16,
       true,
       {4, 3},
       kNewFrame,
       {0, 0, 100, 75},
       {0, 0, 100, 75}},
      {"portrait 9:16 on grid 16 with snap",
       400,
       300,
       16,
       true,
       {9, 16},
       kNewFrame,
       {0, 0, 144, 256},
       {0, 0, 144, 256}},
      {"image's own ratio, grid 8", 640, 480, 8, false, {4, 3}, kNewFrame, {0, 0, 100, 90}, {0, 0, 120, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RatioFit fit{c.imageWidth, c.imageHeight, c.block, c.block, c.snap, c.ratio, c.moving};
    // Comparing the text forms makes a failure print both frames in the WxH+X+Y form.
    EXPECT_EQ(text(gui::fitFrameRatio(fit, c.proposed)), text(c.fitted));
  }
}

TEST(FrameRatio, LeavesFramesWithoutARatioOrAMovingEdge) {
  const FrameRect proposed{16, 16, 100, 37};
  // An empty ratio leaves the proposed frame as it is, even with edges moving.
  EXPECT_EQ(gui::fitFrameRatio({400, 300, 16, 16, false, {}, kNewFrame}, proposed), proposed);
  EXPECT_EQ(gui::fitFrameRatio({400, 300, 16, 16, false, {4, 3}, {}}, proposed), proposed);
  // A 0x0 image also leaves the frame untouched, although the frame lies outside it.
  EXPECT_EQ(gui::fitFrameRatio({0, 0, 16, 16, false, {4, 3}, kNewFrame}, proposed), proposed);
}

// Every drag on grids 8 and 16, snap on and off: inside the image, left and
// top on the grid, the edges that stay kept, snapped ends on block ends.
TEST(FrameRatio, KeepsTheFrameRulesForAnyDrag) {
  const MovingEdges drags[] = {kNewFrame, kRight, kLeft, kTop, kBottom, kTopLeft, kTopRight, kBottomLeft};
  const FrameRatio ratios[] = {{1, 1}, {4, 3}, {16, 9}, {2, 3}, {7, 5}};
  // A fixed seed makes every run draw the same images, frames and ratios, so a failure can be
  // repeated.
  std::mt19937 random(28);
  for (int block : {8, 16})
    for (bool snap : {false, true})
      for (const MovingEdges& m : drags)
        for (int trial = 0; trial < 200; ++trial) {
          // Images of 1 to 300 pixels include many smaller than a block or ending in a partial
          // block, which is where the image's edge stands in for a block end.
          const int w = 1 + int(random() % 300), h = 1 + int(random() % 300);
          const FrameRect p = randomFrame(random, w, h, block);
          const FrameRatio ratio = ratios[random() % 5];
          const FrameRect f = gui::fitFrameRatio({w, h, block, block, snap, ratio, m}, p);
          SCOPED_TRACE(testing::Message() << w << "x" << h << " grid " << block << " snap " << snap << " " << text(p)
                                          << " -> " << text(f));
          ASSERT_TRUE(insideOnGrid(f, w, h, block));
          // A moving left edge must keep the right edge where it was. Otherwise the left edge
          // stays, and with snap the right end lands on a block end or on the image's edge: on a
          // 300-wide image with block 16, either a multiple of 16 or 300.
          if (m.left) {
            ASSERT_EQ(f.x + f.width, p.x + p.width);
          } else {
            ASSERT_EQ(f.x, p.x);
            ASSERT_TRUE(!snap || (f.x + f.width) % block == 0 || f.x + f.width == w);
          }
          if (m.top) {
            // The same rule holds for the top edge and the bottom end.
            ASSERT_EQ(f.y + f.height, p.y + p.height);
          } else {
            ASSERT_EQ(f.y, p.y);
            ASSERT_TRUE(!snap || (f.y + f.height) % block == 0 || f.y + f.height == h);
          }
        }
}

// A ratio chosen for any frame on grids 8 and 16, snap on and off: inside
// the image, left and top on the grid, snapped ends on block ends or the
// image's edges, exact whenever a length near the frame allows it.
TEST(FrameRatio, FitsAChosenRatioAboutTheFrame) {
  const FrameRatio ratios[] = {{1, 1}, {4, 3}, {3, 2}, {16, 9}, {2, 3}, {7, 5}, {5, 4}};
  std::mt19937 random(36);
  for (int block : {8, 16})
    for (bool snap : {false, true})
      for (int trial = 0; trial < 400; ++trial) {
        const int w = 1 + int(random() % 700), h = 1 + int(random() % 700);
        const FrameRect c = randomFrame(random, w, h, block);
        const FrameRatio ratio = ratios[random() % 7];
        // No edges are moving here: the ratio is fitted about the whole frame c, not about a drag.
        const FrameRect f = gui::fitFrameToRatio({w, h, block, block, snap, ratio, {}}, c);
        SCOPED_TRACE(testing::Message() << w << "x" << h << " grid " << block << " snap " << snap << " " << ratio.width
                                        << ":" << ratio.height << " " << text(c) << " -> " << text(f));
        ASSERT_TRUE(insideOnGrid(f, w, h, block));
        ASSERT_TRUE(!snap || (f.x + f.width) % block == 0 || f.x + f.width == w);
        ASSERT_TRUE(!snap || (f.y + f.height) % block == 0 || f.y + f.height == h);
        // Exact when a frame of whole periods of the ratio (on the grid with
        // snap) lies within the search's reach of the largest one inside c.
        const int period = snap ? block * ratio.width : ratio.width; // the widths of exact frames
        const int reach = std::max(ratio.width, gui::kRatioSearchBlocks * (snap ? block : 1));
        // This is the widest frame of the ratio that fits inside c, and never less than 1: c of
        // 100x30 at 4:3 gives min(100, 30 * 4 / 3) = 40.
        const int target = std::max(1, std::min(c.width, c.height * ratio.width / ratio.height));
        const int widest = std::min(w, h * ratio.width / ratio.height);
        bool exactNear = false;
        // This looks for a multiple of the period between target - reach and target + reach that
        // still fits in the image. For example, with period 64, target 40 and reach 48, the
        // multiple 64 lies in that span, so the frame must be exact if 64 fits the image.
        for (int t = 1; t * period <= std::min(target + reach, widest); ++t) exactNear |= t * period >= target - reach;
        if (exactNear) {
          ASSERT_EQ(f.width * ratio.height, f.height * ratio.width);
        }
        // Not far from the largest frame of the ratio inside c.
        ASSERT_LE(std::abs(f.width - target), reach + block);
      }
}

TEST(FrameRatio, NamesTheRatioReached) {
  struct Case {
    int width, height;
    std::optional<FrameRatio> kept;
    const char* text;
  };
  // 1000x562 is close to 16:9 but not exact, so it reads with a tilde. 1000x700 reduces exactly to
  // 10:7. 1023x700 shares no factor (1023 is 3 * 11 * 31, 700 is 2 * 2 * 5 * 5 * 7) and reads as
  // 1.46:1. With 7:5 kept, 701x500 misses it and gets the tilde.
  const Case cases[] = {
      {1600, 1200, std::nullopt, "4:3"},
      {256, 144, std::nullopt, "16:9"},
      {1080, 1920, std::nullopt, "9:16"},
      {300, 300, std::nullopt, "1:1"},
      {1000, 562, std::nullopt, "~16:9"},
      {1000, 700, std::nullopt, "10:7"},
      {1023, 700, std::nullopt, "1.46:1"},
      {700, 500, FrameRatio{7, 5}, "7:5"},
      {701, 500, FrameRatio{7, 5}, "~7:5"},
      {0, 5, std::nullopt, ""},
      {5, 0, std::nullopt, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gui::achievedRatioText(c.width, c.height, c.kept), c.text) << c.width << "x" << c.height;
}

TEST(FrameRatio, MenuChoicesAndTheirSettings) {
  std::vector<std::string> labels;
  for (const gui::RatioChoice& c : gui::frameRatioChoices()) labels.push_back(c.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Free", "Image's Own", "1:1", "4:3", "3:2", "16:9", "5:4", "3:4", "2:3",
                                              "9:16", "4:5", "Custom..."}));
  // Comparing addresses shows that each key leads back to its own entry in the list, so no two
  // choices share a key.
  for (const gui::RatioChoice& c : gui::frameRatioChoices()) EXPECT_EQ(&gui::ratioChoiceByKey(c.key), &c);
  // An unknown key gives the Free choice rather than failing.
  EXPECT_EQ(gui::ratioChoiceByKey("bogus").kind, gui::RatioChoiceKind::Free);

  const FrameRatio custom{14, 10};
  EXPECT_EQ(gui::keptRatio(gui::ratioChoiceByKey("free"), custom, 1920, 1080), std::nullopt);
  // The image's own ratio is its size reduced: 1920x1080 becomes 16:9. A zero size gives no ratio.
  EXPECT_EQ(gui::keptRatio(gui::ratioChoiceByKey("image"), custom, 1920, 1080), (FrameRatio{16, 9}));
  EXPECT_EQ(gui::keptRatio(gui::ratioChoiceByKey("image"), custom, 0, 1080), std::nullopt);
  EXPECT_EQ(gui::keptRatio(gui::ratioChoiceByKey("3:2"), custom, 1920, 1080), (FrameRatio{3, 2}));
  // The custom ratio is reduced as well, so 14:10 is kept as 7:5, and an empty custom ratio keeps
  // none.
  EXPECT_EQ(gui::keptRatio(gui::ratioChoiceByKey("custom"), custom, 1920, 1080), (FrameRatio{7, 5}));
  EXPECT_EQ(gui::keptRatio(gui::ratioChoiceByKey("custom"), {}, 1920, 1080), std::nullopt);
}

TEST(FrameRatio, ReadsAndWritesRatioText) {
  EXPECT_EQ(gui::parseRatio("16:9"), (FrameRatio{16, 9}));
  // Parsed ratios are reduced, so 32:18 becomes 16:9. Either ':' or 'x' separates the two parts.
  EXPECT_EQ(gui::parseRatio("32:18"), (FrameRatio{16, 9}));
  EXPECT_EQ(gui::parseRatio("4x3"), (FrameRatio{4, 3}));
  EXPECT_EQ(gui::parseRatio("100000:1"), (FrameRatio{100000, 1}));
  // 100001:1 fails where 100000:1 passes, so 100000 is the largest part accepted. Signs, spaces,
  // trailing text and zero parts are all rejected.
  for (const char* bad : {"", "5", ":", "0:3", "3:0", "a:b", "4:3x", "-4:3", "100001:1", " 4:3"})
    EXPECT_EQ(gui::parseRatio(bad), std::nullopt) << bad;
  EXPECT_EQ(gui::ratioText({1920, 1080}), "16:9");
  // A zero width has no text.
  EXPECT_EQ(gui::ratioText({0, 1}), "");
}

} // namespace
