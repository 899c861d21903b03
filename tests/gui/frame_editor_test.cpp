// SPDX-License-Identifier: MIT
// Frame editing of one view: new-frame drags, edge and corner drags, hover
// hit-testing, Move Frame, Define Frame, the preset, and what each event
// asks the view to do; far-away points never overflow.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/frame_editor.h"

namespace {

using gui::DragRectangle;
using gui::DragState;
using gui::EditOutcome;
using gui::FrameCursor;
using gui::FrameEditor;
using transform::FrameRect;
using transform::ImagePoint;

constexpr bool kSnap = true;
constexpr bool kNoSnap = false;
constexpr bool kButton = true;
constexpr bool kNoButton = false;

FrameEditor editorOn(int width, int height, int block) {
  FrameEditor e;
  e.setImage(width, height, block, block);
  return e;
}

// An editor whose frame is placed exactly by Define Frame (f must be block-aligned and fit).
FrameEditor editorWithFrame(int width, int height, int block, FrameRect f) {
  FrameEditor e = editorOn(width, height, block);
  gui::DefineFrameValues v{f.width, f.height, f.x, f.y};
  e.defineFrame(v);
  EXPECT_EQ(e.frame(), f);
  return e;
}

FrameRect newFrameDrag(FrameEditor& e, ImagePoint from, ImagePoint to, bool snap) {
  e.leftButtonDown(from);
  e.mouseMove(to, kButton, snap);
  e.leftButtonUp();
  return e.frame();
}

bool inside(const FrameEditor& e) {
  FrameRect f = e.frame();
  return f.x >= 0 && f.y >= 0 && f.width >= 1 && f.height >= 1 && f.x + f.width <= e.imageWidth() &&
         f.y + f.height <= e.imageHeight() && f.x % e.blockWidth() == 0 && f.y % e.blockHeight() == 0;
}

TEST(FrameEditor, NewFrameSpansThePressAndThePointerInAnyDirection) {
  struct Case {
    ImagePoint from, to;
    bool snap;
    FrameRect frame;
  };
  const Case cases[] = {
      {{37, 21}, {70, 40}, kSnap, {32, 16, 48, 32}},       // right and down: right edge 79, bottom edge 47
      {{37, 21}, {70, 40}, kNoSnap, {32, 16, 39, 25}},     // right edge 70, bottom edge 40
      {{37, 21}, {5, 5}, kSnap, {0, 0, 48, 32}},           // left and up: the press is the bottom-right corner
      {{37, 21}, {5, 5}, kNoSnap, {0, 0, 38, 22}},         // its pixel included, left and top on the grid
      {{37, 21}, {5, 60}, kSnap, {0, 16, 48, 48}},         // left and down
      {{37, 21}, {70, 5}, kNoSnap, {32, 0, 39, 22}},       // right and up
      {{37, 21}, {2000, 30}, kSnap, {32, 16, 608, 16}},    // clamped to the image's last column
      {{37, 21}, {-900, -900}, kNoSnap, {0, 0, 38, 22}},   // and to its first
      {{700, 500}, {800, 900}, kSnap, {624, 464, 16, 16}}, // a press beyond the image starts in its last block
      {{-50, -50}, {20, 20}, kSnap, {0, 0, 32, 32}},       // a press left of and above the image starts at 0
  };
  for (const Case& c : cases) {
    FrameEditor e = editorOn(640, 480, 16);
    EXPECT_EQ(newFrameDrag(e, c.from, c.to, c.snap), c.frame)
        << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
  }
  FrameEditor e = editorOn(640, 480, 16);
  newFrameDrag(e, {37, 21}, {70, 40}, kSnap);
  EXPECT_EQ(e.frameText(), " 48x32+32+16");
  EXPECT_EQ(e.marginRight(), 640 - 79 - 1);
  EXPECT_EQ(e.marginBottom(), 480 - 47 - 1);
}

TEST(FrameEditor, NewFrameOutcomes) {
  FrameEditor e = editorOn(640, 480, 16);
  EXPECT_EQ(e.dragState(), gui::DragIdle);
  e.leftButtonDown({37, 21});
  EXPECT_EQ(e.dragState(), gui::DragPressed);
  EXPECT_EQ(e.pressPoint(), (ImagePoint{37, 21}));

  // No movement yet: nothing happens.
  EditOutcome still = e.mouseMove({37, 21}, kButton, kSnap);
  EXPECT_EQ(still.dragRectangle, DragRectangle::Keep);
  EXPECT_EQ(e.dragState(), gui::DragPressed);

  // First movement: the rectangle appears, no frame text yet.
  EditOutcome first = e.mouseMove({50, 30}, kButton, kSnap);
  EXPECT_EQ(e.dragState(), gui::DragNewFrame);
  EXPECT_EQ(first.dragRectangle, DragRectangle::Show);
  EXPECT_EQ(first.dragRect, (FrameRect{32, 16, 32, 16}));
  EXPECT_FALSE(first.frameTextChanged);
  EXPECT_FALSE(first.repaint);
  EXPECT_EQ(first.cursor, FrameCursor::Unchanged);

  EditOutcome next = e.mouseMove({70, 40}, kButton, kSnap);
  EXPECT_EQ(next.dragRectangle, DragRectangle::Show);
  EXPECT_EQ(next.dragRect, (FrameRect{32, 16, 48, 32}));
  EXPECT_TRUE(next.frameTextChanged);
  EXPECT_FALSE(next.repaint);

  EditOutcome up = e.leftButtonUp();
  EXPECT_EQ(up.dragRectangle, DragRectangle::Hide);
  EXPECT_TRUE(up.repaint);
  EXPECT_EQ(e.dragState(), gui::DragIdle);

  // A click without movement changes nothing and asks for nothing.
  e.leftButtonDown({300, 300});
  EditOutcome click = e.leftButtonUp();
  EXPECT_EQ(click.dragRectangle, DragRectangle::Keep);
  EXPECT_FALSE(click.repaint);
  EXPECT_EQ(e.frame(), (FrameRect{32, 16, 48, 32}));
}

TEST(FrameEditor, EdgeAndCornerDrags) {
  // Frame 48x32+32+16 on 640x480 with a 16 grid: right edge 79, bottom edge 47.
  struct Case {
    ImagePoint hover;
    DragState state;
    FrameCursor cursor;
    ImagePoint to;
    bool snap;
    FrameRect frame;
  };
  const FrameCursor h = FrameCursor::SizeHorizontal, v = FrameCursor::SizeVertical;
  const FrameCursor falling = FrameCursor::SizeFallingDiagonal, rising = FrameCursor::SizeRisingDiagonal;
  const Case cases[] = {
      {{32, 30}, gui::DragLeft, h, {100, 30}, kSnap, {64, 16, 16, 32}},  // stops at 79 snapped down
      {{32, 30}, gui::DragLeft, h, {41, 30}, kNoSnap, {32, 16, 48, 32}}, // left edge always snaps down
      {{32, 30}, gui::DragLeft, h, {-1000, 30}, kSnap, {0, 16, 80, 32}},
      {{50, 16}, gui::DragTop, v, {50, 3}, kSnap, {32, 0, 48, 48}},
      {{50, 16}, gui::DragTop, v, {50, 400}, kSnap, {32, 32, 48, 16}},   // stops at 47 snapped down
      {{79, 30}, gui::DragRight, h, {100, 30}, kSnap, {32, 16, 80, 32}}, // 100 snaps to 111
      {{79, 30}, gui::DragRight, h, {100, 30}, kNoSnap, {32, 16, 69, 32}},
      {{79, 30}, gui::DragRight, h, {0, 30}, kSnap, {32, 16, 16, 32}}, // never left of the left edge
      {{79, 30}, gui::DragRight, h, {0, 30}, kNoSnap, {32, 16, 1, 32}},
      {{50, 47}, gui::DragBottom, v, {50, 1000}, kSnap, {32, 16, 48, 464}},
      {{32, 16}, gui::DragTopLeft, falling, {0, 0}, kSnap, {0, 0, 80, 48}},
      {{79, 16}, gui::DragTopRight, rising, {90, 40}, kSnap, {32, 32, 64, 16}},
      {{79, 47}, gui::DragBottomRight, falling, {120, 90}, kSnap, {32, 16, 96, 80}},
      {{32, 47}, gui::DragBottomLeft, rising, {10, 60}, kSnap, {0, 16, 80, 48}},
  };
  for (const Case& c : cases) {
    FrameEditor e = editorWithFrame(640, 480, 16, {32, 16, 48, 32});
    EditOutcome hover = e.mouseMove(c.hover, kNoButton, c.snap);
    EXPECT_EQ(e.dragState(), c.state) << c.hover.x << "," << c.hover.y;
    EXPECT_EQ(hover.cursor, c.cursor);
    e.leftButtonDown(c.hover);
    EXPECT_EQ(e.dragState(), c.state);
    EditOutcome drag = e.mouseMove(c.to, kButton, c.snap);
    EXPECT_EQ(e.frame(), c.frame) << c.hover.x << "," << c.hover.y << " -> " << c.to.x << "," << c.to.y;
    EXPECT_EQ(drag.cursor, c.cursor);
    EXPECT_EQ(drag.dragRectangle, DragRectangle::Keep);
    bool changed = c.frame != FrameRect{32, 16, 48, 32};
    EXPECT_EQ(drag.repaint, changed);
    EXPECT_EQ(drag.frameTextChanged, changed);
    EditOutcome up = e.leftButtonUp();
    EXPECT_FALSE(up.repaint);
    EXPECT_EQ(up.dragRectangle, DragRectangle::Keep);
    EXPECT_EQ(e.dragState(), gui::DragIdle);
  }
}

TEST(FrameEditor, GrabZonesLieAlongTheFrameOwnEdgesCornersFirst) {
  // Frame 48x32+32+16: left 32, top 16, right edge 79, bottom edge 47.
  struct Case {
    ImagePoint p;
    int reach;
    DragState state;
    FrameCursor cursor;
  };
  const FrameCursor h = FrameCursor::SizeHorizontal, v = FrameCursor::SizeVertical;
  const FrameCursor falling = FrameCursor::SizeFallingDiagonal, rising = FrameCursor::SizeRisingDiagonal;
  const FrameCursor none = FrameCursor::Unchanged;
  const Case cases[] = {
      {{31, 30}, 1, gui::DragLeft, h},          // dx = -1
      {{33, 30}, 1, gui::DragLeft, h},          // dx = 1
      {{30, 30}, 1, gui::DragIdle, none},       // dx = -2
      {{26, 30}, 6, gui::DragLeft, h},          // the grab zone of 6: six pixels outside
      {{38, 30}, 6, gui::DragLeft, h},          // and six inside
      {{39, 30}, 6, gui::DragIdle, none},       // seven are out of reach
      {{31, 15}, 1, gui::DragTopLeft, falling}, // corners before edges
      {{36, 20}, 6, gui::DragTopLeft, falling}, // four pixels inside the corner
      {{28, 12}, 6, gui::DragTopLeft, falling}, // four outside it
      {{75, 20}, 6, gui::DragTopRight, rising},
      {{80, 48}, 1, gui::DragBottomRight, falling},
      {{76, 44}, 6, gui::DragBottomRight, falling},
      {{32, 46}, 1, gui::DragBottomLeft, rising},
      {{50, 10}, 6, gui::DragTop, v},
      {{50, 53}, 6, gui::DragBottom, v},
      {{85, 30}, 6, gui::DragRight, h},
      {{5, 16}, 1, gui::DragIdle, none},    // level with the top edge, left of the frame: no edge there
      {{300, 16}, 6, gui::DragIdle, none},  // 300 pixels right of it, level with it
      {{79, 300}, 6, gui::DragIdle, none},  // below the frame on the line x = right
      {{600, 47}, 24, gui::DragIdle, none}, // far along the bottom edge's line, whatever the reach
      {{86, 30}, 6, gui::DragIdle, none},
      {{50, 30}, 1, gui::DragIdle, none}, // inside
      {{50, 30}, 6, gui::DragIdle, none},
      {{INT_MAX, INT_MAX}, INT_MAX, gui::DragBottomRight, falling},
      {{INT_MIN + 100, INT_MAX}, INT_MAX, gui::DragBottomLeft, rising}, // nearer the left edge than INT_MAX
      {{INT_MIN, 30}, 1000, gui::DragIdle, none},                       // INT_MIN is beyond any reach
  };
  for (const Case& c : cases) {
    FrameEditor e = editorWithFrame(640, 480, 16, {32, 16, 48, 32});
    EXPECT_EQ(e.grabAt(c.p, c.reach), c.state) << c.p.x << "," << c.p.y << " reach " << c.reach;
    EditOutcome out = e.mouseMove(c.p, kNoButton, kSnap, c.reach);
    EXPECT_EQ(e.dragState(), c.state) << c.p.x << "," << c.p.y;
    EXPECT_EQ(out.cursor, c.cursor) << c.p.x << "," << c.p.y;
    EXPECT_EQ(e.frame(), (FrameRect{32, 16, 48, 32}));
    // The press takes what the hover showed, and without a hover before it the same.
    FrameEditor pressed = editorWithFrame(640, 480, 16, {32, 16, 48, 32});
    pressed.leftButtonDown(c.p, c.reach);
    EXPECT_EQ(pressed.dragState(), c.state == gui::DragIdle ? gui::DragPressed : c.state) << c.p.x << "," << c.p.y;
  }

  // Leaving an edge sets the arrow once.
  FrameEditor e = editorWithFrame(640, 480, 16, {32, 16, 48, 32});
  e.mouseMove({32, 30}, kNoButton, kSnap);
  EXPECT_EQ(e.mouseMove({50, 30}, kNoButton, kSnap).cursor, FrameCursor::Arrow);
  EXPECT_EQ(e.dragState(), gui::DragIdle);
  EXPECT_EQ(e.mouseMove({51, 30}, kNoButton, kSnap).cursor, FrameCursor::Unchanged);

  // A frame narrower than two reaches: the nearer edge of a pair takes the press.
  FrameEditor narrow = editorWithFrame(640, 480, 16, {32, 16, 8, 8}); // right edge 39, bottom 23
  EXPECT_EQ(narrow.grabAt({33, 21}, 6), gui::DragBottomLeft);
  EXPECT_EQ(narrow.grabAt({38, 17}, 6), gui::DragTopRight);
  // On a one-pixel frame every edge is under the mouse: the top-left corner wins.
  FrameEditor tiny = editorWithFrame(640, 480, 16, {32, 16, 1, 1});
  tiny.mouseMove({32, 16}, kNoButton, kSnap);
  EXPECT_EQ(tiny.dragState(), gui::DragTopLeft);
  // The whole image has no frame drawn: a press anywhere, even at its corner, draws one.
  FrameEditor whole = editorOn(640, 480, 16);
  EXPECT_EQ(whole.grabAt({0, 0}, 6), gui::DragIdle);
  EXPECT_EQ(whole.grabAt({639, 240}, 6), gui::DragIdle);
  EXPECT_EQ(newFrameDrag(whole, {2, 2}, {100, 60}, kSnap), (FrameRect{0, 0, 112, 64}));
}

TEST(FrameEditor, MoveFrameCentresOnTheMouseInsideTheImage) {
  struct Case {
    ImagePoint to;
    FrameRect frame;
  };
  const Case cases[] = {
      {{95, 95}, {48, 64, 48, 32}}, // left 64 pushed back to 48; top 64 fits
      {{50, 50}, {16, 32, 48, 32}}, // 26 -> 16, 34 -> 32
      {{0, 0}, {0, 0, 48, 32}},     {{INT_MAX, INT_MIN}, {48, 0, 48, 32}}, {{INT_MIN, INT_MAX}, {0, 64, 48, 32}},
  };
  for (const Case& c : cases) {
    FrameEditor e = editorWithFrame(100, 100, 16, {0, 0, 48, 32});
    e.moveFrame();
    EXPECT_EQ(e.dragState(), gui::DragMovePending);
    EditOutcome first = e.mouseMove(c.to, kNoButton, kSnap);
    EXPECT_EQ(e.frame(), c.frame) << c.to.x << "," << c.to.y;
    EXPECT_EQ(first.dragRectangle, DragRectangle::Show);
    EXPECT_EQ(first.dragRect, c.frame);
    EXPECT_FALSE(first.frameTextChanged);
    EXPECT_FALSE(first.repaint);
    EXPECT_EQ(e.dragState(), gui::DragMoving);
  }

  FrameEditor e = editorWithFrame(100, 100, 16, {0, 0, 48, 32});
  e.moveFrame();
  e.mouseMove({10, 10}, kNoButton, kSnap);
  EditOutcome next = e.mouseMove({95, 95}, kButton, kSnap); // with or without the button
  EXPECT_EQ(next.dragRectangle, DragRectangle::Show);
  EXPECT_EQ(next.dragRect, (FrameRect{48, 64, 48, 32}));
  EXPECT_TRUE(next.frameTextChanged);
  e.leftButtonDown({95, 95}); // the click that ends the move
  EXPECT_EQ(e.dragState(), gui::DragMoving);
  EditOutcome up = e.leftButtonUp();
  EXPECT_EQ(up.dragRectangle, DragRectangle::Hide);
  EXPECT_TRUE(up.repaint);
  EXPECT_EQ(e.dragState(), gui::DragIdle);
  EXPECT_EQ(e.frameText(), " 48x32+48+64");
}

TEST(FrameEditor, DefineFrameKeepsTheSizeAndSnapsTheOffsets) {
  struct Case {
    int block;
    gui::DefineFrameValues in, stored;
    FrameRect frame;
  };
  // Each case starts from the frame 48x32+64+16 on a 640x480 image.
  const Case cases[] = {
      {16, {0, 0, -1, -1}, {1, 1, -1, -1}, {64, 16, 1, 1}},
      {16, {5000, 5000, -1, -1}, {640, 480, -1, -1}, {0, 0, 640, 480}},
      {8, {100, 100, 37, 21}, {100, 100, 32, 16}, {32, 16, 100, 100}},
      {16, {50, 50, 700, -5}, {50, 50, 700, -5}, {64, 16, 50, 50}},   // offsets outside the image: edges stay
      {16, {600, 50, 100, -1}, {600, 50, 96, -1}, {32, 16, 600, 50}}, // 96 overflows: (640 - 600) mod 16 = 8
      {16, {INT_MIN, INT_MAX, INT_MAX, INT_MIN}, {1, 480, INT_MAX, INT_MIN}, {64, 0, 1, 480}},
  };
  for (const Case& c : cases) {
    FrameEditor e = editorWithFrame(640, 480, c.block, {64, 16, 48, 32});
    gui::DefineFrameValues v = c.in;
    EditOutcome out = e.defineFrame(v);
    EXPECT_EQ(e.frame(), c.frame) << c.in.m_nDefineWidth << "x" << c.in.m_nDefineHeight << "+" << c.in.m_nDefineX << "+"
                                  << c.in.m_nDefineY;
    EXPECT_EQ(v.m_nDefineWidth, c.stored.m_nDefineWidth);
    EXPECT_EQ(v.m_nDefineHeight, c.stored.m_nDefineHeight);
    EXPECT_EQ(v.m_nDefineX, c.stored.m_nDefineX);
    EXPECT_EQ(v.m_nDefineY, c.stored.m_nDefineY);
    EXPECT_TRUE(out.frameTextChanged);
    EXPECT_TRUE(out.repaint);
  }
}

// Define Frame opens with the frame shown; with none (the whole image, or no
// image) with the values last entered.
TEST(FrameEditor, DefineFrameStartsFromTheFrameShown) {
  const gui::DefineFrameValues last{208, 208, -1, -1};
  auto same = [](const gui::DefineFrameValues& a, const gui::DefineFrameValues& b) {
    return a.m_nDefineWidth == b.m_nDefineWidth && a.m_nDefineHeight == b.m_nDefineHeight &&
           a.m_nDefineX == b.m_nDefineX && a.m_nDefineY == b.m_nDefineY;
  };
  EXPECT_TRUE(same(FrameEditor().defineStart(last), last));
  EXPECT_TRUE(same(editorWithFrame(640, 480, 16, {0, 0, 640, 480}).defineStart(last), last));
  EXPECT_TRUE(same(editorWithFrame(640, 480, 16, {64, 16, 48, 32}).defineStart(last), {48, 32, 64, 16}));
  // OK without a change keeps the frame as it is.
  FrameEditor e = editorWithFrame(100, 90, 8, {8, 16, 92, 74}); // right and bottom at the image's edges
  gui::DefineFrameValues v = e.defineStart(last);
  e.defineFrame(v);
  EXPECT_EQ(e.frame(), (FrameRect{8, 16, 92, 74}));
}

TEST(FrameEditor, PresetResolvesAgainstTheImage) {
  struct Case {
    int presetW, presetH, width, height;
    FrameRect frame;
  };
  const Case cases[] = {
      {208, 208, 100, 300, {0, 0, 100, 208}},
      {208, 208, 640, 480, {0, 0, 208, 208}},
      {INT_MIN, 0, 640, 480, {0, 0, 1, 1}}, // nonsense sizes give the smallest frame
  };
  for (const Case& c : cases) {
    FrameEditor before; // preset on a new view, image known later
    before.applyPreset(c.presetW, c.presetH);
    EXPECT_FALSE(before.wholeImage());
    before.setImage(c.width, c.height, 8, 8);
    EXPECT_EQ(before.frame(), c.frame);

    FrameEditor after = editorOn(c.width, c.height, 8);
    after.applyPreset(c.presetW, c.presetH);
    after.resolvePresets();
    EXPECT_EQ(after.frame(), c.frame);
  }
  FrameEditor e;
  e.applyPreset(208, 208);
  e.setImage(100, 300, 16, 16);
  EXPECT_EQ(e.frameText(), " 100x208+0+0");

  FrameEditor whole = editorOn(100, 300, 16);
  EXPECT_TRUE(whole.wholeImage());
  EXPECT_EQ(whole.frameText(), " 100x300+0+0");
}

TEST(FrameEditor, WithoutAnImageNothingChanges) {
  FrameEditor e;
  EXPECT_FALSE(e.hasImage());
  std::vector<EditOutcome> outcomes;
  outcomes.push_back(e.leftButtonDown({10, 10}));
  outcomes.push_back(e.mouseMove({50, 50}, kButton, kSnap));
  outcomes.push_back(e.mouseMove({0, 0}, kNoButton, kSnap));
  e.moveFrame();
  outcomes.push_back(e.mouseMove({50, 50}, kNoButton, kSnap));
  gui::DefineFrameValues v{100, 100, 37, 21};
  outcomes.push_back(e.defineFrame(v));
  outcomes.push_back(e.leftButtonUp());
  for (const EditOutcome& out : outcomes) {
    EXPECT_EQ(out.cursor, FrameCursor::Unchanged);
    EXPECT_EQ(out.dragRectangle, DragRectangle::Keep);
    EXPECT_FALSE(out.frameTextChanged);
    EXPECT_FALSE(out.repaint);
  }
  EXPECT_EQ(e.dragState(), gui::DragIdle);
  EXPECT_EQ(v.m_nDefineX, 37);
  EXPECT_EQ(v.m_nDefineWidth, 100);
  EXPECT_TRUE(e.wholeImage());

  // Losing the bitmap in the middle of a drag ends it; the frame stays for the next image.
  FrameEditor lost = editorWithFrame(640, 480, 16, {32, 16, 48, 32});
  lost.leftButtonDown({100, 100});
  lost.mouseMove({200, 200}, kButton, kSnap);
  lost.clearImage();
  EXPECT_EQ(lost.dragState(), gui::DragIdle);
  lost.mouseMove({300, 300}, kButton, kSnap);
  lost.setImage(640, 480, 16, 16);
  EXPECT_EQ(lost.frame(), (FrameRect{96, 96, 112, 112}));
}

TEST(FrameEditor, AnotherImageKeepsTheMarginsWhileTheFrameFits) {
  struct Case {
    int width, height;
    FrameRect frame;
  };
  // Frame 48x32+32+16 on 640x480: margins 32, 16, 560, 432.
  const Case cases[] = {
      {640, 480, {32, 16, 48, 32}},
      {800, 600, {32, 16, 208, 152}}, // margins stay, the frame grows with the image
      {50, 40, {32, 16, 18, 24}},     // would be empty: it reaches the image's edges
      {20, 10, {16, 0, 4, 10}},       // left and top move to the last block inside
  };
  for (const Case& c : cases) {
    FrameEditor e = editorWithFrame(640, 480, 16, {32, 16, 48, 32});
    e.setImage(c.width, c.height, 16, 16);
    EXPECT_EQ(e.frame(), c.frame) << c.width << "x" << c.height;
  }
  FrameEditor zero = editorOn(64, 64, 0); // a zero grid step is taken as one pixel
  EXPECT_EQ(zero.blockWidth(), 1);
  EXPECT_EQ(newFrameDrag(zero, {5, 7}, {9, 9}, kSnap), (FrameRect{5, 7, 5, 3}));
}

TEST(FrameEditor, FarAwayPointsKeepTheFrameInsideTheImage) {
  const int far[] = {INT_MIN, INT_MIN + 1, -17, -1, 0, 99, 100, 150, INT_MAX - 1, INT_MAX};
  const ImagePoint edges[] = {{32, 30}, {50, 16}, {79, 30}, {50, 47}, {32, 16}, {79, 16}, {79, 47}, {32, 47}};
  for (int x : far) {
    for (int y : far) {
      ImagePoint p{x, y};
      for (bool snap : {kSnap, kNoSnap}) {
        FrameEditor drawn = editorOn(150, 100, 16);
        newFrameDrag(drawn, p, p, snap);
        newFrameDrag(drawn, {x, 0}, {0, y}, snap);
        EXPECT_TRUE(inside(drawn)) << x << "," << y;
        drawn.mouseMove(p, kNoButton, snap, INT_MAX);
        EXPECT_TRUE(inside(drawn));

        for (ImagePoint edge : edges) {
          FrameEditor dragged = editorWithFrame(150, 100, 16, {32, 16, 48, 32});
          dragged.mouseMove(edge, kNoButton, snap);
          dragged.leftButtonDown(edge);
          dragged.mouseMove(p, kButton, snap);
          EXPECT_TRUE(inside(dragged)) << x << "," << y << " from " << edge.x << "," << edge.y;
        }

        FrameEditor moved = editorWithFrame(150, 100, 16, {32, 16, 48, 32});
        moved.moveFrame();
        moved.mouseMove(p, kNoButton, snap);
        EXPECT_TRUE(inside(moved));
        EXPECT_EQ(moved.frame().width, 48);

        FrameEditor defined = editorOn(150, 100, 16);
        gui::DefineFrameValues v{x, y, x, y};
        defined.defineFrame(v);
        EXPECT_TRUE(inside(defined));
      }
    }
  }
}

} // namespace

namespace {

TEST(FrameEditor, KeysActWhileThePointerRestsOnAnEdgeButNotDuringADrag) {
  const FrameRect start{16, 16, 32, 32};
  // Points on the left edge, the top edge, the bottom-right corner, and inside.
  for (ImagePoint hoverAt : {ImagePoint{16, 30}, ImagePoint{30, 16}, ImagePoint{47, 47}, ImagePoint{30, 30}}) {
    FrameEditor e = editorWithFrame(128, 128, 16, start);
    const EditOutcome hovered = e.mouseMove(hoverAt, kNoButton, kSnap, 1);
    const EditOutcome moved = e.nudge(1, 0);
    EXPECT_EQ(e.frame(), (FrameRect{32, 16, 32, 32})) << hoverAt.x << "," << hoverAt.y;
    EXPECT_TRUE(moved.frameTextChanged);
    EXPECT_EQ(e.dragState(), gui::DragIdle);
    // A hover cursor goes back to the arrow; hovering resumes with the next move.
    EXPECT_EQ(moved.cursor, hovered.cursor == FrameCursor::Unchanged || hovered.cursor == FrameCursor::Arrow
                                ? FrameCursor::Unchanged
                                : FrameCursor::Arrow);
    EXPECT_EQ(e.growEdges(1, 1).frameTextChanged, true);
  }
  // With the button down on an edge (a drag), and with Move Frame waiting, the keys do nothing.
  FrameEditor dragging = editorWithFrame(128, 128, 16, start);
  dragging.mouseMove({16, 30}, kNoButton, kSnap, 1);
  dragging.leftButtonDown({16, 30});
  EXPECT_FALSE(dragging.nudge(1, 0).frameTextChanged);
  EXPECT_FALSE(dragging.growEdges(1, 0).frameTextChanged);
  dragging.leftButtonUp();
  EXPECT_TRUE(dragging.nudge(1, 0).frameTextChanged);
  FrameEditor moving = editorWithFrame(128, 128, 16, start);
  moving.moveFrame();
  EXPECT_FALSE(moving.nudge(0, 1).frameTextChanged);
}

} // namespace

namespace {

// Ratio kept by every way of changing a frame, on grids of 8 and 16 with
// Endpoint Snap on and off: the frame keeps the grid rules and comes within
// one grid step (one pixel without snap) of the ratio along its led side.
TEST(FrameEditorRatio, DragsDefineFrameAndKeysKeepTheRatio) {
  const gui::FrameRatio wide{16, 9};
  for (int block : {8, 16})
    for (bool snap : {false, true}) {
      const std::string what = "block " + std::to_string(block) + (snap ? " snap" : " free");
      // Mouse drags snap the far edges with Endpoint Snap; Define Frame and the keys do not.
      auto check = [&](const FrameEditor& e, const char* step, bool snapped = true) {
        const FrameRect f = e.frame();
        EXPECT_TRUE(inside(e)) << what << " " << step;
        const double slack = snap && snapped ? block : 1; // one step of the side that follows
        EXPECT_LE(std::abs(f.height - f.width * 9.0 / 16), slack) << what << " " << step << e.frameText();
        if (snap && snapped) {
          EXPECT_TRUE((f.x + f.width) % block == 0 || f.x + f.width == e.imageWidth()) << what << " " << step;
          EXPECT_TRUE((f.y + f.height) % block == 0 || f.y + f.height == e.imageHeight()) << what << " " << step;
        }
      };
      FrameEditor e = editorOn(1920, 1080, block);
      e.setRatio(wide);
      newFrameDrag(e, {37, 21}, {837, 300}, snap);
      check(e, "new frame");
      EXPECT_EQ(e.frame().x, 37 / block * block);
      // The right edge, then the bottom edge, then the top-left corner dragged.
      const FrameRect f = e.frame();
      for (auto [from, to] : {std::pair{ImagePoint{f.x + f.width - 1, f.y + 5}, ImagePoint{1200, f.y + 5}},
                              {ImagePoint{f.x + 5, f.y + f.height - 1}, ImagePoint{f.x + 5, 900}},
                              {ImagePoint{f.x, f.y}, ImagePoint{100, 60}}}) {
        const FrameRect g = e.frame();
        if (from.x != g.x) from.x = std::min(from.x, g.x + g.width - 1);
        if (from.y != g.y) from.y = std::min(from.y, g.y + g.height - 1);
        e.mouseMove(from, kNoButton, snap);
        e.leftButtonDown(from);
        e.mouseMove(to, kButton, snap);
        e.leftButtonUp();
        check(e, "edge drag");
      }
      gui::DefineFrameValues v{640, 100, 64, 48};
      e.defineFrame(v);
      check(e, "define", false);
      EXPECT_EQ(e.frame(), (FrameRect{v.m_nDefineX, v.m_nDefineY, v.m_nDefineWidth, v.m_nDefineHeight}));
      e.growEdges(3, 0);
      check(e, "grow", false);
      e.nudge(2, 2);
      check(e, "nudge", false);
    }
}

TEST(FrameEditorRatio, TheFrameTextNamesTheRatioAchieved) {
  FrameEditor e = editorWithFrame(4000, 3000, 16, {32, 16, 1600, 1200});
  EXPECT_EQ(e.frameText(), " 1600x1200+32+16");
  e.setRatio(gui::FrameRatio{4, 3});
  EXPECT_EQ(e.frameText(), " 1600x1200+32+16 4:3");
}

// Inward rounding moves every left or top edge that goes to the grid up to
// the next line (37 -> 48 on a grid of 16) where outward moves it down (32).
TEST(FrameEditorSnap, InwardAndOutwardForEveryLeftAndTopEdge) {
  struct Case {
    transform::GridSnap snap;
    int expected; // the edge placed at 37
  };
  for (const Case& c : {Case{transform::GridSnap::Outward, 32}, Case{transform::GridSnap::Inward, 48}}) {
    const std::string what = c.snap == transform::GridSnap::Inward ? "inward" : "outward";
    FrameEditor e = editorOn(320, 240, 16);
    e.setGridSnap(c.snap);
    newFrameDrag(e, {37, 37}, {200, 150}, kNoSnap);
    EXPECT_EQ(e.frame().x, c.expected) << what << " new frame";
    EXPECT_EQ(e.frame().y, c.expected) << what << " new frame";
    for (DragState state : {gui::DragLeft, gui::DragTop, gui::DragTopLeft, gui::DragTopRight, gui::DragBottomLeft}) {
      FrameEditor d = editorWithFrame(320, 240, 16, {0, 0, 200, 150});
      d.setGridSnap(c.snap);
      const FrameRect f = d.frame();
      const bool left = state == gui::DragLeft || state == gui::DragTopLeft || state == gui::DragBottomLeft;
      const bool top = state == gui::DragTop || state == gui::DragTopLeft || state == gui::DragTopRight;
      const ImagePoint at{left                         ? f.x
                          : state == gui::DragTopRight ? f.x + f.width - 1
                                                       : f.x + 50,
                          top                            ? f.y
                          : state == gui::DragBottomLeft ? f.y + f.height - 1
                                                         : f.y + 50};
      d.mouseMove(at, kNoButton, kNoSnap);
      ASSERT_EQ(d.dragState(), state) << what;
      d.leftButtonDown(at);
      d.mouseMove({left ? 37 : at.x, top ? 37 : at.y}, kButton, kNoSnap);
      d.leftButtonUp();
      if (left) {
        EXPECT_EQ(d.frame().x, c.expected) << what << " state " << state;
      }
      if (top) {
        EXPECT_EQ(d.frame().y, c.expected) << what << " state " << state;
      }
    }
    FrameEditor d = editorOn(320, 240, 16);
    d.setGridSnap(c.snap);
    gui::DefineFrameValues v{100, 80, 37, 37};
    d.defineFrame(v);
    EXPECT_EQ(v.m_nDefineX, c.expected) << what << " define";
    EXPECT_EQ(d.frame().y, c.expected) << what << " define";
  }
  // Inward never empties the frame: an edge whose next line lies past the far edge stays outward.
  FrameEditor e = editorWithFrame(320, 240, 16, {0, 0, 40, 40});
  e.setGridSnap(transform::GridSnap::Inward);
  e.mouseMove({0, 20}, kNoButton, kNoSnap);
  e.leftButtonDown({0, 20});
  e.mouseMove({37, 20}, kButton, kNoSnap);
  e.leftButtonUp();
  EXPECT_EQ(e.frame().x, 32);
  EXPECT_EQ(e.frame().width, 8);
}

} // namespace

namespace {

// Each finished change is one edit, named for the Edit menu, with the frame
// before and after; a click, a hover and a drag that ends where it began are none.
TEST(FrameEditorEdits, EveryFinishedChangeIsOneNamedEdit) {
  const FrameRect start{32, 16, 48, 32};
  struct Case {
    const char* name;
    std::function<EditOutcome(FrameEditor&)> act; // the event that finishes it
    std::optional<gui::EditKind> kind;            // the edit it makes, none
    bool merges;
  };
  auto drag = [](ImagePoint from, ImagePoint to) {
    return [=](FrameEditor& e) {
      e.leftButtonDown(from, 6);
      e.mouseMove(to, kButton, kSnap, 6);
      return e.leftButtonUp();
    };
  };
  const Case cases[] = {
      {"new frame", drag({200, 200}, {300, 260}), gui::EditKind::NewFrame, false},
      {"a corner 4 pixels inside it", drag({36, 20}, {0, 0}), gui::EditKind::ResizeFrame, false},
      {"an edge", drag({50, 50}, {50, 100}), gui::EditKind::ResizeFrame, false},
      {"an edge back where it was", drag({50, 47}, {50, 45}), std::nullopt, false},
      {"a click", drag({200, 200}, {200, 200}), std::nullopt, false},
      {"Move Frame",
       [](FrameEditor& e) {
         e.moveFrame();
         e.mouseMove({300, 300}, kNoButton, kSnap);
         e.leftButtonDown({300, 300});
         return e.leftButtonUp();
       },
       gui::EditKind::MoveFrame, false},
      {"Define Frame",
       [](FrameEditor& e) {
         gui::DefineFrameValues v{100, 100, 64, 64};
         return e.defineFrame(v);
       },
       gui::EditKind::DefineFrame, false},
      {"an arrow key", [](FrameEditor& e) { return e.nudge(1, 0); }, gui::EditKind::MoveFrame, true},
      {"Shift+arrow", [](FrameEditor& e) { return e.growEdges(0, -1); }, gui::EditKind::ResizeFrame, true},
      {"an arrow key at the image's edge",
       [](FrameEditor& e) {
         e.nudge(-10, 0);
         return e.nudge(-1, 0);
       },
       std::nullopt, false},
      {"Trim Borders",
       [](FrameEditor& e) {
         return e.placeFrame({5, 5, 100, 100}, transform::GridSnap::Outward, gui::EditKind::TrimBorders);
       },
       gui::EditKind::TrimBorders, false},
      {"a hover",
       [](FrameEditor& e) {
         return e.mouseMove({32, 30}, kNoButton, kSnap, 6);
       },
       std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameEditor e = editorWithFrame(640, 480, 16, start);
    const EditOutcome out = c.act(e);
    ASSERT_EQ(out.edit.has_value(), c.kind.has_value());
    if (!c.kind) continue;
    EXPECT_EQ(out.edit->kind, *c.kind);
    EXPECT_EQ(out.edit->after, e.frame());
    EXPECT_NE(out.edit->before, out.edit->after);
    EXPECT_EQ(out.edit->merges, c.merges);
  }
  // Putting a frame back is no edit of its own.
  FrameEditor e = editorWithFrame(640, 480, 16, start);
  const EditOutcome back = e.restoreFrame({64, 64, 100, 100});
  EXPECT_FALSE(back.edit.has_value());
  EXPECT_TRUE(back.repaint);
  EXPECT_EQ(e.frame(), (FrameRect{64, 64, 100, 100}));
  EXPECT_STREQ(gui::editName(gui::EditKind::MoveFrame), "Move Frame");
  EXPECT_STREQ(gui::editName(gui::EditKind::RotateLeft), "Rotate Left");
}

// Choosing a ratio fits the frame drawn, about its centre, exact where the grid allows.
TEST(FrameEditorRatio, ChoosingARatioFitsTheFrameAboutItsCentre) {
  struct Case {
    const char* name;
    FrameRect frame; // drawn before (the whole image: none)
    gui::FrameRatio ratio;
    bool snap;
    FrameRect fitted;
  };
  const Case cases[] = {
      {"16:9 with snap: the exact size three blocks away", {160, 96, 800, 600}, {16, 9}, true, {176, 176, 768, 432}},
      {"16:9 free: exact to the pixel", {160, 96, 800, 600}, {16, 9}, false, {160, 176, 800, 450}},
      {"4:3 on the whole image", {0, 0, 1920, 1080}, {4, 3}, false, {240, 0, 1440, 1080}},
      {"4:3 on the whole image, snap: the image's edge is a block end",
       {0, 0, 1920, 1080},
       {4, 3},
       true,
       {240, 0, 1440, 1080}},
      {"1:1 near the right edge stays inside", {1792, 0, 128, 1080}, {1, 1}, true, {1792, 480, 128, 128}},
      {"the ratio it has already", {64, 64, 320, 240}, {4, 3}, true, {64, 64, 320, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameEditor e = editorOn(1920, 1080, 16);
    if (c.frame != FrameRect{0, 0, 1920, 1080}) {
      gui::DefineFrameValues v{c.frame.width, c.frame.height, c.frame.x, c.frame.y};
      e.defineFrame(v);
      ASSERT_EQ(e.frame(), c.frame);
    }
    e.setRatio(c.ratio);
    const EditOutcome out = e.applyRatio(c.snap);
    EXPECT_EQ(e.frame(), c.fitted) << e.frameText();
    EXPECT_TRUE(out.frameTextChanged);
    EXPECT_EQ(out.edit.has_value(), c.frame != c.fitted);
    if (out.edit) {
      EXPECT_EQ(out.edit->kind, gui::EditKind::FrameRatio);
    }
    EXPECT_TRUE(inside(e));
  }
  FrameEditor free = editorOn(640, 480, 16);
  EXPECT_FALSE(free.applyRatio(true).frameTextChanged); // no ratio: nothing to fit
}

// With a ratio and Endpoint Snap a drag lands on block ends, exactly on the
// ratio where a block size nearby has it; Shift+arrows keep both and go the
// way the key says.
TEST(FrameEditorRatio, DragsAndKeysKeepTheRatioAndTheBlockEnds) {
  FrameEditor e = editorOn(4000, 3000, 16);
  e.setRatio(gui::FrameRatio{3, 2});
  newFrameDrag(e, {0, 0}, {1615, 1071}, kSnap); // 1616 x 1072 asked
  EXPECT_EQ(e.frame(), (FrameRect{0, 0, 1632, 1088}));
  EXPECT_EQ(e.frameText(), " 1632x1088+0+0 3:2");

  FrameEditor k = editorWithFrame(1920, 1080, 16, {0, 0, 1120, 800});
  k.setRatio(gui::FrameRatio{7, 5});
  std::vector<int> widths{1120};
  for (int key : {-1, -1, -1, 1, 1, 1, 1, 1}) {
    const EditOutcome out = k.growEdges(key, 0, kSnap);
    const FrameRect f = k.frame();
    SCOPED_TRACE(k.frameText());
    EXPECT_EQ(f.width % 16, 0);
    EXPECT_EQ(f.height % 16, 0);
    EXPECT_EQ(key < 0, f.width < widths.back());
    EXPECT_LE(std::abs(f.width * 5 - f.height * 7), 7 * 16);
    EXPECT_TRUE(out.edit && out.edit->merges);
    widths.push_back(f.width);
  }
  EXPECT_EQ(k.frame(), (FrameRect{0, 0, 1232, 880})); // back on an exact 7:5
  // Shrinking stops at the smallest frame that keeps the ratio on the grid.
  FrameEditor small = editorWithFrame(1920, 1080, 16, {0, 0, 112, 80});
  small.setRatio(gui::FrameRatio{7, 5});
  for (int i = 0; i < 10; ++i) small.growEdges(-1, 0, kSnap);
  EXPECT_GE(small.frame().width, 16);
  EXPECT_TRUE(inside(small));
}

// Keep Frame: a frame carried to the next photo is clipped to it and put on its grid.
TEST(FrameEditorCarry, AFrameCarriedToAnotherPhotoIsClippedToIt) {
  struct Case {
    const char* name;
    int width, height, block;
    std::optional<gui::FrameRatio> ratio;
    FrameRect carried, placed;
  };
  const Case cases[] = {
      {"fits as it was", 640, 480, 16, std::nullopt, {32, 16, 48, 32}, {32, 16, 48, 32}},
      {"clipped by a smaller photo", 40, 40, 16, std::nullopt, {32, 16, 48, 32}, {32, 16, 8, 24}},
      {"on a coarser grid", 640, 480, 32, std::nullopt, {48, 16, 48, 32}, {32, 0, 64, 48}},
      {"nothing of it on the photo: the whole photo", 20, 10, 16, std::nullopt, {32, 16, 48, 32}, {0, 0, 20, 10}},
      {"clipped, the ratio fitted again", 620, 450, 16, gui::FrameRatio{1, 1}, {576, 400, 64, 64}, {576, 400, 44, 44}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameEditor e = editorOn(c.width, c.height, c.block);
    e.setRatio(c.ratio);
    const EditOutcome out = e.carryFrame(c.carried, kNoSnap);
    EXPECT_EQ(e.frame(), c.placed);
    EXPECT_TRUE(out.frameTextChanged);
    EXPECT_FALSE(out.edit.has_value()); // the next photo starts its own history
  }
}

} // namespace
