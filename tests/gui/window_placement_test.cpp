// SPDX-License-Identifier: MIT
// Where the main window starts and where new photo windows go, free of any window.
#include <gtest/gtest.h>

#include "gui/view_zoom.h"
#include "gui/window_placement.h"

namespace {

using gui::AreaPoint;
using gui::AreaRect;

TEST(WindowPlacement, AFirstRunTakesMostOfTheScreenCentred) {
  const struct {
    AreaRect available, expected;
  } cases[] = {
      {{0, 0, 1280, 900}, {64, 45, 1152, 810}},
      {{0, 32, 1920, 1048}, {96, 84, 1728, 943}},     // a panel along the top
      {{1920, 0, 1280, 1024}, {1984, 51, 1152, 921}}, // the second of two screens
  };
  for (const auto& c : cases) EXPECT_EQ(gui::firstMainWindowRect(c.available), c.expected) << c.available.width;
}

// An area of 1000 x 700 with windows of an 8-pixel frame across and a
// 30-pixel frame and title bar down, scroll bars of 16.
gui::PlacementRequest request(int imageWidth, int imageHeight, bool fitLarge = true) {
  gui::PlacementRequest r;
  r.imageWidth = imageWidth;
  r.imageHeight = imageHeight;
  r.minContentWidth = 160;
  r.minContentHeight = 120;
  r.frameWidth = 8;
  r.frameHeight = 30;
  r.scrollBarExtent = 16;
  r.areaWidth = 1000;
  r.areaHeight = 700;
  r.cascadeStep = 28;
  r.fitLarge = fitLarge;
  return r;
}

TEST(WindowPlacement, PhotoWindowsHugTheirPhotoWithinTheirShare) {
  const struct {
    const char* what;
    gui::PlacementRequest r;
    AreaRect normal;
    double scale;
    bool fits;
  } cases[] = {
      {"a small photo at 1:1", request(320, 240), {0, 0, 328, 270}, 1.0, true},
      {"smaller than a window can be", request(17, 17), {0, 0, 168, 150}, 1.0, true},
      {"exactly the area", request(992, 670), {0, 0, 1000, 700}, 1.0, true},
      {"a large landscape fitted: the width decides", request(6000, 4000), {0, 0, 1000, 692}, 992.0 / 6000, true},
      {"a large portrait fitted", request(3000, 6000), {0, 0, 343, 700}, 670.0 / 6000, true},
      {"larger, not fitted: both scroll bars", request(6000, 4000, false), {0, 0, 1000, 700}, 1.0, false},
      {"wider only, not fitted: a scroll bar below", request(2000, 300, false), {0, 0, 1000, 346}, 1.0, false},
  };
  for (const auto& c : cases) {
    const gui::WindowPlacement p = gui::placeWindow(c.r);
    EXPECT_EQ(p.normal, c.normal) << c.what;
    EXPECT_NEAR(p.scale, c.scale, 1e-9) << c.what;
    EXPECT_EQ(p.fits, c.fits) << c.what;
    EXPECT_FALSE(p.maximized) << c.what;
  }
}

TEST(WindowPlacement, FourPhotosCascadeEachFittedIntoWhatIsLeft) {
  gui::PlacementRequest r = request(4000, 3000);
  std::optional<AreaPoint> last;
  for (int i = 0; i < 4; ++i) {
    r.last = last;
    const gui::WindowPlacement p = gui::placeWindow(r);
    EXPECT_EQ(p.normal.x, 28 * i) << i;
    EXPECT_EQ(p.normal.y, 28 * i) << i;
    EXPECT_TRUE(p.fits) << i; // each shows its whole photo
    EXPECT_LE(p.normal.x + p.normal.width, 1000) << i;
    EXPECT_LE(p.normal.y + p.normal.height, 700) << i; // title bar and all within the area
    const gui::ViewTransform shown{p.scale, 0, 0};
    EXPECT_EQ(shown.screenLength(3000) + 30, p.normal.height) << i; // the height decides here
    last = AreaPoint{p.normal.x, p.normal.y};
  }
  // Less than three quarters of the area left: from the corner again.
  r.last = AreaPoint{28 * 7, 28 * 7};
  EXPECT_EQ(gui::placeWindow(r).normal.x, 0);
  r.last = AreaPoint{28 * 5, 28 * 5};
  EXPECT_EQ(gui::placeWindow(r).normal.x, 28 * 6);
}

TEST(WindowPlacement, BesideAMaximizedWindowTheNewOneIsMaximizedWithANormalGeometryToComeBackTo) {
  gui::PlacementRequest r = request(6000, 4000);
  r.maximized = true;
  r.last = AreaPoint{0, 0};
  const gui::WindowPlacement p = gui::placeWindow(r);
  EXPECT_TRUE(p.maximized);
  EXPECT_EQ(p.normal.x, 28);
  EXPECT_TRUE(p.fits);
  EXPECT_GT(p.normal.width, 600); // not a sliver
}

} // namespace
