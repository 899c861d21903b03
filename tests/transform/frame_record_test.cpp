// SPDX-License-Identifier: MIT
// The frame record: its grid as shown, and a frame turned with its picture
// — the same part of the picture, on the turned grid, which the transform
// engine then cuts exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/region_print.h"
#include "support/synthetic_jpeg.h"
#include "support/test_files.h"
#include "transform/drivers.h"
#include "transform/frame_record.h"

namespace {

using namespace transform;

constexpr Orientation kAll[] = {TransformNone,       TransformFlipH, TransformFlipV,  TransformTranspose,
                                TransformTransverse, TransformRot90, TransformRot180, TransformRot270};

// A stored image with partial blocks on both axes: 4 + 5/8 blocks across, 2 + 5/8 down.
constexpr int kWidth = 37, kHeight = 21, kBlock = 8;

FrameRecord recordOf(const FrameRect& region) {
  return {.region = region, .imageWidth = kWidth, .imageHeight = kHeight, .blockWidth = kBlock, .blockHeight = kBlock};
}

// Whether `outer` holds every pixel of `inner`.
bool holds(const FrameRect& outer, const FrameRect& inner) {
  if (inner.width == 0 || inner.height == 0) return true;
  return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
         outer.y + outer.height >= inner.y + inner.height;
}

// The pixels `a` and `b` share.
FrameRect intersection(const FrameRect& a, const FrameRect& b) {
  const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  return {x, y, std::max(std::min(a.x + a.width, b.x + b.width) - x, 0),
          std::max(std::min(a.y + a.height, b.y + b.height) - y, 0)};
}

TEST(FrameRecord, TheGridAsShownFollowsTheOrientation) {
  FrameRecord r = recordOf({0, 0, 8, 8});
  r.blockWidth = 16; // a 4:2:2-like grid: 16 across, 8 down
  EXPECT_EQ(r.gridAcross(), (GridAxis{16, 0, false}));
  r.orientation = TransformRot90; // the stored rows run across, backwards
  EXPECT_EQ(r.gridAcross(), (GridAxis{8, kHeight % 8, true}));
  EXPECT_EQ(r.gridDown(), (GridAxis{16, 0, false}));
}

// Every turn of every orientation keeps the picture's part and the grid's rules.
TEST(FrameRecord, ATurnedFrameKeepsItsPartOfThePictureOnTheTurnedGrid) {
  for (const FrameRect& stored : {FrameRect{8, 8, 13, 6}, FrameRect{0, 0, kWidth, kHeight}, FrameRect{16, 0, 21, 9}})
    for (Orientation from : kAll) {
      const FrameRecord start = recordOf(stored).turned(from);
      for (Orientation step : kAll) {
        const FrameRecord turned = start.turned(step);
        const std::string what = regionText(stored) + " from " + std::to_string(from) + " by " + std::to_string(step);
        EXPECT_EQ(turned.orientation, composeOrientation(start.orientation, step)) << what;
        const FrameRect shown = turned.region, kept = turned.image().storedRect(shown);
        // A partial edge block that the turn brings first cannot be cut
        // (T.81 turns whole blocks only): everything else of the part stays.
        const GridAxis across = turned.gridAcross(), down = turned.gridDown();
        const FrameRect cuttable =
            turned.image().storedRect({across.phase, down.phase, turned.image().shownWidth() - across.phase,
                                       turned.image().shownHeight() - down.phase});
        EXPECT_TRUE(holds(kept, intersection(start.image().storedRect(start.region), cuttable)))
            << what << ": " << regionText(kept);
        EXPECT_EQ(kept.x % kBlock, 0) << what;
        EXPECT_EQ(kept.y % kBlock, 0) << what;
        EXPECT_EQ((shown.x - across.phase) % kBlock, 0) << what;
        EXPECT_EQ((shown.y - down.phase) % kBlock, 0) << what;
        EXPECT_GE(shown.x, across.phase) << what;
        EXPECT_GE(shown.y, down.phase) << what;
        EXPECT_LE(shown.x + shown.width, turned.image().shownWidth()) << what;
        EXPECT_LE(shown.y + shown.height, turned.image().shownHeight()) << what;
      }
    }
}

TEST(FrameRecord, FourQuarterTurnsBringAFrameOnTheGridBack) {
  const FrameRecord start = recordOf({8, 8, 16, 8});
  FrameRecord r = start;
  for (int i = 0; i < 4; ++i) r = r.turned(TransformRot90);
  EXPECT_EQ(r, start);
  EXPECT_EQ(start.turned(TransformFlipH).turned(TransformFlipH), start);
}

// The engine as the judge: a turned frame is cut exactly, without a note
// about aligning or trimming (which a perfect transform would refuse).
TEST(FrameRecord, TheEngineCutsATurnedFrameExactly) {
  const std::string source = testsupport::tempPath(".jpg"), output = testsupport::tempPath(".jpg");
  testsupport::writeFileBytes(source, testsupport::flatGrayJpeg(kWidth, kHeight));
  for (Orientation step : kAll) {
    const FrameRecord turned = recordOf({8, 8, 13, 6}).turned(step);
    DriverLog log;
    const WriteOptions options{.perfect = true, .log = &log, .quiet = true};
    const TransformSpec spec{.kind = turned.orientation, .crop = true, .region = turned.region};
    ASSERT_EQ(transformJpegFile(source.c_str(), output.c_str(), spec, "", options), 1)
        << step << (log.messages.empty() ? "" : " " + log.messages.back().text);
    EXPECT_EQ(log.placed, turned.region) << step;
    EXPECT_TRUE(log.notes.empty()) << step << " " << (log.notes.empty() ? "" : log.notes[0]);
  }
  std::remove(source.c_str());
  std::remove(output.c_str());
}

} // namespace
