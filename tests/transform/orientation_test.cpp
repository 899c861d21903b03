// SPDX-License-Identifier: MIT
// The eight orientations: composition against the pixel mapping, pixels and
// rectangles both ways, Exif tags and texts.
#include <gtest/gtest.h>

#include "transform/orientation.h"

namespace {

using namespace transform;

constexpr Orientation kAll[] = {TransformNone,       TransformFlipH, TransformFlipV,  TransformTranspose,
                                TransformTransverse, TransformRot90, TransformRot180, TransformRot270};

// A stored image with partial blocks on both axes: 4 + 5/8 blocks across, 2 + 5/8 down.
constexpr int kWidth = 37, kHeight = 21;

TEST(Orientation, ComposesAsItsPixelMappingsDo) {
  for (Orientation a : kAll)
    for (Orientation b : kAll) {
      const OrientedImage first{a, kWidth, kHeight};
      const OrientedImage both{composeOrientation(a, b), kWidth, kHeight};
      const OrientedImage then{b, first.shownWidth(), first.shownHeight()};
      for (ImagePoint p : {ImagePoint{0, 0}, ImagePoint{36, 0}, ImagePoint{3, 20}, ImagePoint{10, 7}})
        EXPECT_EQ(both.shownPixel(p), then.shownPixel(first.shownPixel(p))) << a << " then " << b;
      EXPECT_EQ(composeOrientation(a, inverseOrientation(a)), TransformNone) << a;
    }
}

TEST(Orientation, MapsPixelsAndRectanglesBothWays) {
  const OrientedImage rot90{TransformRot90, kWidth, kHeight};
  EXPECT_EQ(rot90.shownWidth(), kHeight);
  EXPECT_EQ(rot90.shownPixel(ImagePoint{0, 0}), (ImagePoint{20, 0})); // the top-left goes to the top-right
  for (Orientation o : kAll) {
    const OrientedImage image{o, kWidth, kHeight};
    const FrameRect stored{8, 5, 20, 11};
    EXPECT_EQ(image.storedRect(image.shownRect(stored)), stored) << o;
    EXPECT_EQ(image.shownRect(stored).width * image.shownRect(stored).height, 20 * 11) << o;
  }
}

TEST(Orientation, ExifTagsAndTexts) {
  struct Case {
    int tag;
    Orientation kind;
    const char* text;
  };
  const Case cases[] = {{0, TransformNone, "0°"},
                        {1, TransformNone, "0°"},
                        {2, TransformFlipH, "flipped"},
                        {3, TransformRot180, "180°"},
                        {4, TransformFlipV, "flipped 180°"},
                        {5, TransformTranspose, "flipped 270°"},
                        {6, TransformRot90, "90°"},
                        {7, TransformTransverse, "flipped 90°"},
                        {8, TransformRot270, "270°"},
                        {9, TransformNone, "0°"}};
  for (const Case& c : cases) {
    EXPECT_EQ(orientationKind(c.tag), c.kind) << c.tag;
    EXPECT_EQ(orientationText(c.kind), c.text) << c.tag;
  }
  // The texts say what they do: the mirror across the vertical axis first, then the turn.
  EXPECT_EQ(composeOrientation(TransformFlipH, TransformRot90), TransformTransverse);
  EXPECT_EQ(composeOrientation(TransformFlipH, TransformRot270), TransformTranspose);
  EXPECT_EQ(composeOrientation(TransformFlipH, TransformRot180), TransformFlipV);
}

} // namespace
