// SPDX-License-Identifier: MIT
// Where redactions land: kept in stored pixels, extended to the block grid
// as the writer fills them, shown in the frame record's orientation, and
// handed to a cut only when their filled blocks reach into its frame. A
// saved frame carries them, judged by ffmpeg: flat grey inside, every
// other sample as the same frame saved without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/redaction_regions.h"
#include "project/save_frame.h"
#include "support/image_planes.h"
#include "support/test_files.h"

namespace {

using transform::FrameRecord;
using transform::FrameRect;

constexpr int kMidLevel = 128; // a grey redaction's level in every plane

// A 100x75 picture on a 16-pixel grid, shown as `orientation`, framed by `region` (as shown).
FrameRecord picture(transform::Orientation orientation, FrameRect region) {
  return {.region = region,
          .orientation = orientation,
          .imageWidth = 100,
          .imageHeight = 75,
          .blockWidth = 16,
          .blockHeight = 16};
}

TEST(RedactionRegions, ACutCarriesTheRedactionsWhoseBlocksReachIntoItsFrame) {
  struct Case {
    const char* name;
    FrameRecord frame;
    FrameRect region;
    bool carried;
  };
  const Case cases[] = {
      {"inside", picture(transform::TransformNone, {0, 0, 40, 40}), {10, 10, 8, 8}, true},
      {"beside, but its block reaches in", picture(transform::TransformNone, {0, 0, 40, 40}), {44, 10, 4, 4}, true},
      {"beside on the next block", picture(transform::TransformNone, {0, 0, 48, 48}), {50, 10, 4, 4}, false},
      {"far away", picture(transform::TransformNone, {0, 0, 40, 40}), {60, 60, 8, 8}, false},
      {"turned: the shown top-right is the stored top-left",
       picture(transform::TransformRot90, {59, 0, 16, 16}),
       {0, 0, 8, 8},
       true},
      {"turned: elsewhere", picture(transform::TransformRot90, {59, 0, 16, 16}), {40, 40, 8, 8}, false},
      {"image size unknown: the writer decides", {.region = {0, 0, 8, 8}}, {60, 60, 8, 8}, true},
  };
  for (const Case& c : cases) {
    const std::vector<FrameRect> carried = project::redactionsInFrame({c.region}, c.frame);
    EXPECT_EQ(carried.size(), c.carried ? 1u : 0u) << c.name;
  }
}

TEST(RedactionRegions, ShownOnTheGridInTheOrientationShown) {
  struct Case {
    const char* name;
    transform::Orientation orientation;
    FrameRect stored;
    std::vector<FrameRect> shown;
  };
  const Case cases[] = {
      {"as stored, out to the grid", transform::TransformNone, {20, 20, 8, 8}, {{16, 16, 16, 16}}},
      {"turned right", transform::TransformRot90, {0, 0, 8, 8}, {{59, 0, 16, 16}}},
      {"the partial corner block, turned right", transform::TransformRot90, {96, 70, 2, 2}, {{0, 96, 11, 4}}},
      {"mirrored", transform::TransformFlipH, {0, 0, 8, 8}, {{84, 0, 16, 16}}},
      {"outside the image: not shown", transform::TransformNone, {120, 0, 5, 5}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(project::shownRedactions({c.stored}, picture(c.orientation, {})), c.shown) << c.name;
  EXPECT_EQ(project::storedFrameRegion(picture(transform::TransformRot90, {59, 0, 16, 16})), (FrameRect{0, 0, 16, 16}));
}

// Save Frame As of a frame with two redactions, upright and turned: ffmpeg
// sees mid grey over each redaction's blocks and the frame saved without
// them everywhere else.
TEST(RedactionRegions, ASavedFrameIsFlatInsideEachRedactionAndUnchangedOutside) {
  const std::string source = testsupport::fixturePath("ff420_227x149_q31.jpg"); // 16x16 blocks
  const std::vector<FrameRect> redactions = {{40, 30, 20, 20}, {130, 90, 30, 12}, {200, 0, 10, 10}};
  for (transform::Orientation orientation : {transform::TransformNone, transform::TransformRot90}) {
    SCOPED_TRACE(transform::orientationText(orientation));
    const bool turned = orientation != transform::TransformNone;
    // The frame as shown: the stored 176x112 at (16, 16), the third redaction outside it.
    const FrameRecord frame{.region = turned ? FrameRect{21, 16, 112, 176} : FrameRect{16, 16, 176, 112},
                            .orientation = orientation,
                            .imageWidth = 227,
                            .imageHeight = 149,
                            .blockWidth = 16,
                            .blockHeight = 16};
    ASSERT_EQ(project::storedFrameRegion(frame), (FrameRect{16, 16, 176, 112}));
    const std::vector<FrameRect> carried = project::redactionsInFrame(redactions, frame);
    ASSERT_EQ(carried.size(), 2u);
    testsupport::ScratchDir dir;
    const std::string plain = dir.path("plain.jpg"), redacted = dir.path("redacted.jpg");
    std::string reason;
    ASSERT_TRUE(project::saveFrame({.source = source, .frame = frame}, plain, {}, &reason)) << reason;
    ASSERT_TRUE(project::saveFrame({.source = source, .frame = frame, .redactions = carried}, redacted, {}, &reason))
        << reason;
    const testsupport::ImagePlanes before = testsupport::judgePlanes(plain), after = testsupport::judgePlanes(redacted);
    ASSERT_EQ(after.width, frame.region.width);
    std::vector<FrameRect> inFrame; // the filled blocks in the saved frame's pixels
    for (FrameRect r : project::shownRedactions(carried, frame)) {
      r.x -= frame.region.x;
      r.y -= frame.region.y;
      inFrame.push_back(r);
      EXPECT_TRUE(testsupport::uniformRegion(after, r.x, r.y, r.width, r.height, kMidLevel)) << regionText(r);
    }
    EXPECT_TRUE(testsupport::sameOutside(after, before, inFrame));
  }
}

} // namespace
