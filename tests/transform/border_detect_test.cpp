// SPDX-License-Identifier: MIT
// Finding uniform borders in decoded rows, and the frame of what they enclose.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "support/region_print.h"
#include "transform/border_detect.h"

namespace {

using transform::BorderOutcome;
using transform::FrameRect;
using transform::GridSnap;

// A hand-made image of interleaved 8-bit samples, top row first.
struct Picture {
  uint32_t width, height;
  int channels;
  std::vector<uint8_t> samples;

  Picture(uint32_t w, uint32_t h, int c, uint8_t level)
      : width(w), height(h), channels(c), samples(size_t(w) * h * c, level) {}
  uint8_t* at(uint32_t x, uint32_t y) { return &samples[(size_t(y) * width + x) * channels]; }
  void set(uint32_t x, uint32_t y, uint8_t a, uint8_t b, uint8_t c) {
    uint8_t* p = at(x, y);
    const uint8_t v[3] = {a, b, c};
    for (int i = 0; i < channels; ++i) p[i] = v[i];
  }
  // A busy photo-like pattern in the rectangle: no two neighbours alike.
  void paintContent(const FrameRect& r) {
    for (uint32_t y = uint32_t(r.y); y < uint32_t(r.y + r.height); ++y)
      for (uint32_t x = uint32_t(r.x); x < uint32_t(r.x + r.width); ++x)
        set(x, y, uint8_t((x * 37 + y * 11) % 200 + 20), uint8_t((x * 13 + y * 71) % 180 + 40), uint8_t((x ^ y) * 5));
  }
  transform::PixelRows rows() const { return {samples.data(), ptrdiff_t(width) * channels, width, height, channels}; }
};

TEST(BorderDetect, OutlierAllowanceIsTwoOrHalfAPercent) {
  EXPECT_EQ(transform::borderOutlierAllowance(1), 2u);
  EXPECT_EQ(transform::borderOutlierAllowance(400), 2u);
  EXPECT_EQ(transform::borderOutlierAllowance(1000), 5u);
  EXPECT_EQ(transform::borderOutlierAllowance(6000), 30u);
}

// The fixtures of the four kinds people meet, and their edge cases.
TEST(BorderDetect, FindsTheContentInsideUniformBorders) {
  struct Case {
    const char* name;
    uint32_t width, height;
    int channels;
    uint8_t border;        // level of the border
    FrameRect content;     // where the content is painted
    int specks;            // noise: pixels of the border set far off, per border row and column at most 2
    BorderOutcome outcome; // expected
    FrameRect found;       // expected content
  };
  const Case cases[] = {
      {"white scanner border with noise", 120, 90, 3, 250, {13, 9, 90, 70}, 2, BorderOutcome::Found, {13, 9, 90, 70}},
      {"black letterbox top and bottom", 160, 90, 3, 0, {0, 12, 160, 66}, 0, BorderOutcome::Found, {0, 12, 160, 66}},
      {"no border: content to every edge", 64, 48, 3, 128, {0, 0, 64, 48}, 0, BorderOutcome::NoBorder, {0, 0, 64, 48}},
      {"a grey border on the right only", 64, 48, 3, 128, {0, 0, 41, 48}, 0, BorderOutcome::Found, {0, 0, 41, 48}},
      {"pillarbox in grey samples", 100, 40, 1, 16, {20, 0, 60, 40}, 1, BorderOutcome::Found, {20, 0, 60, 40}},
      {"a flat image is all border", 50, 30, 3, 200, {0, 0, 0, 0}, 0, BorderOutcome::AllBorder, {0, 0, 50, 30}},
      {"three rows of content between borders",
       50,
       30,
       3,
       255,
       {5, 14, 40, 3},
       0,
       BorderOutcome::Found,
       {5, 14, 40, 3}},
      {"two rows of content are noise to the columns",
       50,
       30,
       3,
       255,
       {5, 14, 40, 2},
       0,
       BorderOutcome::AllBorder,
       {0, 0, 50, 30}},
      {"one pixel image", 1, 1, 3, 9, {0, 0, 0, 0}, 0, BorderOutcome::AllBorder, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p(c.width, c.height, c.channels, c.border);
    p.paintContent(c.content);
    // Specks: `specks` far-off pixels in every border row (over the content's columns) and
    // in every border column (over the content's rows), so no line holds more.
    const uint8_t far = c.border < 128 ? 255 : 0;
    const FrameRect& in = c.content;
    for (int k = 0; k < c.specks; ++k) {
      for (int y = 0; y < int(c.height); ++y)
        if (y < in.y || y >= in.y + in.height)
          p.set(uint32_t(in.x + (y * 7 + k * 13) % in.width), uint32_t(y), far, far, far);
      for (int x = 0; x < int(c.width); ++x)
        if (x < in.x || x >= in.x + in.width)
          p.set(uint32_t(x), uint32_t(in.y + (x * 5 + k * 11) % in.height), far, far, far);
    }
    const transform::BorderResult r = transform::detectBorders(p.rows());
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.content, c.found);
  }
}

TEST(BorderDetect, NoiseBeyondTheAllowanceEndsTheBorder) {
  Picture p(100, 60, 3, 255);
  p.paintContent({0, 10, 100, 50});
  for (uint32_t x = 0; x < 3; ++x) p.set(x * 30, 3, 0, 0, 0); // three specks in row 3: more than 2 of 100
  transform::BorderResult r = transform::detectBorders(p.rows());
  EXPECT_EQ(r.content, (FrameRect{0, 3, 100, 57}));
  p.set(0, 3, 255, 255, 255); // two specks are allowed
  r = transform::detectBorders(p.rows());
  EXPECT_EQ(r.content, (FrameRect{0, 10, 100, 50}));
}

TEST(BorderDetect, ToleranceCountsOnEveryComponent) {
  Picture p(40, 40, 3, 100);
  for (uint32_t y = 30; y < 40; ++y)
    for (uint32_t x = 0; x < 40; ++x) p.set(x, y, 100, 100, 113); // only blue differs, by 13
  p.paintContent({0, 0, 40, 10});
  // The bottom edge's colour is its last row's: the grey rows above leave it by 13 on blue only.
  EXPECT_EQ(transform::detectBorders(p.rows()).content, (FrameRect{0, 0, 40, 30}));
  EXPECT_EQ(transform::detectBorders(p.rows(), 13).content, (FrameRect{0, 0, 40, 10}));
}

// The rows and columns next to the content that took its colour but kept
// the border's brightness (a decoder's chroma bled into the border) are
// border as far as the chroma reaches, content beyond it.
TEST(BorderDetect, ColourBledIntoTheBorderWithinTheChromaReachIsBorder) {
  struct Case {
    const char* name;
    int strip;                    // rows below and columns right of the content with the bled colour
    transform::BorderReach reach; // how far colour may bleed
    bool blueFirst;               // the samples' order
    FrameRect found;
  };
  const FrameRect content{16, 8, 80, 40};
  const Case cases[] = {
      {"a strip of 6 in a reach of 16", 6, {16, 16}, true, content},
      {"a strip of 16 in a reach of 16", 16, {16, 16}, true, content},
      {"a strip of 6 beyond a reach of 4: content", 6, {4, 4}, true, {16, 8, 86, 46}},
      {"no reach: the colour alone decides", 6, {}, true, {16, 8, 86, 46}},
      {"reach across only", 6, {16, 0}, true, {16, 8, 80, 46}},
      {"red first: the same pixels are darker, so content", 6, {16, 16}, false, {16, 8, 86, 46}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p(120, 70, 3, 250); // a white border
    p.paintContent(content);
    // Blue, green, red = 200, 250, 255: luma 246, within the tolerance of the
    // border's 250, blue 50 levels off; read red first, luma 236.
    for (int y = content.y; y < content.y + content.height + c.strip; ++y)
      for (int x = content.x; x < content.x + content.width + c.strip; ++x)
        if (x >= content.x + content.width || y >= content.y + content.height)
          p.set(uint32_t(x), uint32_t(y), 200, 250, 255);
    transform::PixelRows rows = p.rows();
    rows.blueFirst = c.blueFirst;
    EXPECT_EQ(transform::detectBorders(rows, transform::kBorderTolerance, c.reach).content, c.found);
  }
  // Grey samples: the luma is the sample, so nothing changes.
  Picture grey(60, 40, 1, 16);
  grey.paintContent({8, 8, 40, 20});
  EXPECT_EQ(transform::detectBorders(grey.rows(), transform::kBorderTolerance, {16, 16}).content,
            (FrameRect{8, 8, 40, 20}));
}

TEST(BorderDetect, ReadsBottomUpRows) {
  Picture p(30, 20, 3, 0);
  p.paintContent({4, 0, 26, 15}); // border left and at the bottom
  const transform::PixelRows topDown = p.rows();
  // The same picture stored bottom row first, as a packed bitmap holds it.
  std::vector<uint8_t> flipped(p.samples.size());
  const size_t rowBytes = size_t(p.width) * 3;
  for (uint32_t y = 0; y < p.height; ++y)
    std::copy_n(p.samples.begin() + ptrdiff_t(y * rowBytes), rowBytes,
                flipped.begin() + ptrdiff_t((p.height - 1 - y) * rowBytes));
  const transform::PixelRows bottomUp{flipped.data() + (p.height - 1) * rowBytes, -ptrdiff_t(rowBytes), p.width,
                                      p.height, 3};
  EXPECT_EQ(transform::detectBorders(bottomUp).content, transform::detectBorders(topDown).content);
  EXPECT_EQ(transform::detectBorders(bottomUp).content, (FrameRect{4, 0, 26, 15}));
}

TEST(BorderDetect, UnreadableLayoutsFindNoBorder) {
  Picture p(10, 10, 3, 0);
  transform::PixelRows rows = p.rows();
  rows.channels = 5;
  EXPECT_EQ(transform::detectBorders(rows).outcome, BorderOutcome::NoBorder);
  rows = p.rows();
  rows.height = 0;
  const transform::BorderResult empty = transform::detectBorders(rows);
  EXPECT_EQ(empty.outcome, BorderOutcome::NoBorder);
  EXPECT_EQ(transform::borderFrame(empty, 8, 8, GridSnap::Outward), (FrameRect{0, 0, 10, 0}));
}

// Left and top on the grid, right and bottom exactly the content's.
TEST(BorderDetect, FrameSnapsLeftAndTopOnly) {
  struct Case {
    const char* name;
    FrameRect content;
    int block;
    GridSnap snap;
    FrameRect frame;
  };
  const Case cases[] = {
      {"outward keeps all content", {13, 9, 90, 70}, 16, GridSnap::Outward, {0, 0, 103, 79}},
      {"inward drops the partial border block", {13, 9, 90, 70}, 16, GridSnap::Inward, {16, 16, 87, 63}},
      {"grid of 8 outward", {13, 9, 90, 70}, 8, GridSnap::Outward, {8, 8, 95, 71}},
      {"grid of 8 inward", {13, 9, 90, 70}, 8, GridSnap::Inward, {16, 16, 87, 63}},
      {"content on the grid", {32, 16, 40, 40}, 16, GridSnap::Inward, {32, 16, 40, 40}},
      {"inward would leave nothing: outward instead", {33, 20, 10, 10}, 16, GridSnap::Inward, {32, 16, 11, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const transform::BorderResult found{BorderOutcome::Found, c.content, 120, 90};
    EXPECT_EQ(transform::borderFrame(found, c.block, c.block, c.snap), c.frame);
  }
  const transform::BorderResult none{BorderOutcome::NoBorder, {0, 0, 120, 90}, 120, 90};
  EXPECT_EQ(transform::borderFrame(none, 16, 16, GridSnap::Inward), (FrameRect{0, 0, 120, 90}));
  const transform::BorderResult flat{BorderOutcome::AllBorder, {0, 0, 120, 90}, 120, 90};
  EXPECT_EQ(transform::borderFrame(flat, 16, 16, GridSnap::Outward), (FrameRect{0, 0, 120, 90}));
}

} // namespace
