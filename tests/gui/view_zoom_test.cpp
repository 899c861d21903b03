// SPDX-License-Identifier: MIT
// Zoom levels and the view transform, free of any window.
#include <gtest/gtest.h>

#include <cmath>

#include "gui/view_zoom.h"

namespace {

TEST(ViewZoom, LevelsFitAndText) {
  const double r = std::sqrt(2.0);
  const struct {
    double from, in, out;
  } steps[] = {
      {1, r, 1 / r},         {r, 2, 1}, {2, 2 * r, r}, {8, 8, 4 * r}, {1.0 / 16, r / 16, 1.0 / 16},
      {0.3, 0.25 * r, 0.25}, // a fitted zoom between two levels
  };
  for (const auto& s : steps) {
    EXPECT_NEAR(gui::zoomIn(s.from), s.in, 1e-9) << s.from;
    EXPECT_NEAR(gui::zoomOut(s.from), s.out, 1e-9) << s.from;
  }
  EXPECT_DOUBLE_EQ(gui::fitZoom(4000, 3000, 800, 600), 0.2);
  EXPECT_DOUBLE_EQ(gui::fitZoom(4000, 1000, 800, 600), 0.2);     // the narrower way decides
  EXPECT_DOUBLE_EQ(gui::fitZoom(100, 50, 800, 600), 8.0);        // at most 8
  EXPECT_DOUBLE_EQ(gui::fitZoom(65500, 10, 100, 100), 1.0 / 16); // at least 1/16
  // 56 / 100 is a last bit above 0.56: 100 pixels would take 57, not 56.
  const gui::ViewTransform fitted{gui::fitZoom(100, 50, 56, 600), 0, 0};
  EXPECT_EQ(fitted.screenLength(100), 56);
  EXPECT_NEAR(fitted.zoom, 0.56, 1e-12);
  EXPECT_EQ(gui::zoomText(0.25), "25%");
  EXPECT_EQ(gui::zoomText(1.0 / 16), "6%");
  EXPECT_EQ(gui::zoomText(8), "800%");
}

TEST(ViewZoom, TheTransformMapsScreenAndImagePixels) {
  const struct {
    gui::ViewTransform t;
    double sx, sy;               // a viewport position
    transform::ImagePoint image; // the image pixel under it
    int first, last;             // viewport columns of image column image.x
    int reach;                   // grab zone in image pixels: six logical pixels
  } cases[] = {
      {{1.0, 0, 0}, 37.5, 21.2, {37, 21}, 37, 37, 6}, {{1.0, 20, 10}, 17, 11, {37, 21}, 17, 17, 6},
      {{0.5, 0, 0}, 18.9, 10, {37, 20}, 18, 18, 12},  {{0.25, 40, 8}, 1, 1, {164, 36}, 1, 1, 24},
      {{2.0, 30, 0}, 0, 0, {15, 0}, 0, 1, 3},         {{std::sqrt(2.0), 0, 0}, 10, 10, {7, 7}, 9, 11, 5},
      {{8.0, 0, 0}, 0, 0, {0, 0}, 0, 7, 1}, // never less than a pixel
  };
  for (const auto& c : cases) {
    const transform::ImagePoint p = c.t.imagePoint(c.sx, c.sy);
    EXPECT_EQ(p, c.image) << c.t.zoom << " " << c.sx;
    EXPECT_EQ(c.t.firstScreenX(p.x), c.first) << c.t.zoom;
    EXPECT_EQ(c.t.lastScreenX(p.x), c.last) << c.t.zoom;
    EXPECT_EQ(c.t.grabReach(), c.reach) << c.t.zoom;
  }
  gui::ViewTransform t{0.5, 0, 0};
  t.keepUnder(400.25, 300, 100, 50); // image (400.25, 300) under viewport (100, 50)
  EXPECT_EQ(t.scrollX, 100);
  EXPECT_EQ(t.scrollY, 100);
  EXPECT_EQ(t.imagePoint(100, 50), (transform::ImagePoint{400, 300}));
}

} // namespace
