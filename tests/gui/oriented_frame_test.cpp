// SPDX-License-Identifier: MIT
// The frame rules in every orientation — the shown grid, which edges snap,
// the hatched partial blocks, Define Frame and nudging — with the transform
// engine as the judge that what is framed is saved unchanged.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "gui/frame_editor.h"
#include "support/synthetic_jpeg.h"
#include "support/test_files.h"
#include "transform/drivers.h"
#include "transform/orientation.h"

namespace {

using gui::FrameEditor;
using namespace transform;

constexpr Orientation kAll[] = {TransformNone,       TransformFlipH, TransformFlipV,  TransformTranspose,
                                TransformTransverse, TransformRot90, TransformRot180, TransformRot270};

// A stored image with partial blocks on both axes: 4 + 5/8 blocks across, 2 + 5/8 down.
constexpr int kWidth = 37, kHeight = 21, kBlock = 8;

// An editor on the shown image of an orientation.
FrameEditor editorFor(const OrientedImage& image) {
  FrameEditor e;
  e.setImage(image.shownWidth(), image.shownHeight(), image.gridAcross(kBlock, kBlock), image.gridDown(kBlock, kBlock));
  return e;
}

// The rules every frame obeys in every orientation: the saved file's left and
// top edges on the shown grid, the stored region's left and top edges on the
// stored grid, and nothing of a partial block that would land on the left or top.
void expectFrameRules(const OrientedImage& image, const FrameRect& f, const std::string& what) {
  const GridAxis across = image.gridAcross(kBlock, kBlock), down = image.gridDown(kBlock, kBlock);
  const FrameRect stored = image.storedRect(f);
  EXPECT_EQ((f.x - across.phase) % kBlock, 0) << what;
  EXPECT_EQ((f.y - down.phase) % kBlock, 0) << what;
  EXPECT_EQ(stored.x % kBlock, 0) << what;
  EXPECT_EQ(stored.y % kBlock, 0) << what;
  EXPECT_GE(f.x, across.phase) << what;
  EXPECT_GE(f.y, down.phase) << what;
  EXPECT_LE(f.x + f.width, image.shownWidth()) << what;
  EXPECT_LE(f.y + f.height, image.shownHeight()) << what;
}

TEST(OrientedFrame, TheShownGridStartsAtTheMirroredPartialBlock) {
  for (Orientation o : kAll) {
    const OrientedImage image{o, kWidth, kHeight};
    const transform::AxisMapping m = transform::axisMapping(o);
    const GridAxis across = image.gridAcross(kBlock, kBlock), down = image.gridDown(kBlock, kBlock);
    // A mirrored axis shows the stored image's partial last block first.
    EXPECT_EQ(across.phase, m.mirrorX ? image.shownWidth() % kBlock : 0) << o;
    EXPECT_EQ(down.phase, m.mirrorY ? image.shownHeight() % kBlock : 0) << o;
    EXPECT_EQ(across.farOnGrid, m.mirrorX) << o;
    EXPECT_EQ(down.farOnGrid, m.mirrorY) << o;
    // The whole image as a frame leaves out exactly the hatched part.
    const FrameEditor e = editorFor(image);
    EXPECT_EQ(e.frame(), (FrameRect{across.phase, down.phase, image.shownWidth() - across.phase,
                                    image.shownHeight() - down.phase}))
        << o;
  }
}

TEST(OrientedFrame, DragsSnapTheEdgesTheGridBinds) {
  for (Orientation o : kAll) {
    const OrientedImage image{o, kWidth, kHeight};
    const transform::AxisMapping m = transform::axisMapping(o);
    FrameEditor e = editorFor(image);
    // A new frame from (10, 9) to (17, 13) without Endpoint Snap: a free far
    // edge stays under the mouse, a bound one goes to its block's end.
    e.leftButtonDown({10, 9});
    e.mouseMove({17, 13}, true, false);
    e.leftButtonUp();
    const FrameRect f = e.frame();
    const std::string what = "new frame, orientation " + std::to_string(o);
    expectFrameRules(image, f, what);
    const int phaseX = image.gridAcross(kBlock, kBlock).phase, phaseY = image.gridDown(kBlock, kBlock).phase;
    EXPECT_EQ(f.x + f.width - 1, m.mirrorX ? phaseX + (17 - phaseX) / kBlock * kBlock + kBlock - 1 : 17) << what;
    EXPECT_EQ(f.y + f.height - 1, m.mirrorY ? phaseY + (13 - phaseY) / kBlock * kBlock + kBlock - 1 : 13) << what;
    // Hover and drag the bottom-right corner, then the top-left one into the hatched part.
    e.mouseMove({f.x + f.width - 1, f.y + f.height - 1}, false, false);
    e.leftButtonDown({f.x + f.width - 1, f.y + f.height - 1});
    e.mouseMove({image.shownWidth() - 2, image.shownHeight() - 3}, true, false);
    e.leftButtonUp();
    expectFrameRules(image, e.frame(), "corner drag, orientation " + std::to_string(o));
    const FrameRect g = e.frame();
    e.mouseMove({g.x, g.y}, false, false);
    e.leftButtonDown({g.x, g.y});
    e.mouseMove({0, 0}, true, true);
    e.leftButtonUp();
    expectFrameRules(image, e.frame(), "drag into the hatched corner, orientation " + std::to_string(o));
    EXPECT_EQ(e.frame().x, phaseX) << o;
    EXPECT_EQ(e.frame().y, phaseY) << o;
  }
}

TEST(OrientedFrame, DefineFrameAndKeysKeepTheRules) {
  for (Orientation o : kAll) {
    const OrientedImage image{o, kWidth, kHeight};
    FrameEditor e = editorFor(image);
    gui::DefineFrameValues v{11, 6, 3, 2}; // inside the hatched part, odd sizes
    e.defineFrame(v);
    const std::string what = "define, orientation " + std::to_string(o);
    expectFrameRules(image, e.frame(), what);
    EXPECT_EQ(e.frame(), (FrameRect{v.m_nDefineX, v.m_nDefineY, v.m_nDefineWidth, v.m_nDefineHeight})) << what;
    for (auto [across, down] : {std::pair{1, 1}, {5, 5}, {-9, 0}, {0, -9}}) {
      e.nudge(across, down);
      expectFrameRules(image, e.frame(), "nudge, orientation " + std::to_string(o));
      e.growEdges(down, across);
      expectFrameRules(image, e.frame(), "grow, orientation " + std::to_string(o));
    }
  }
}

TEST(OrientedFrame, APlacedFrameCoversWhatItCarriesOver) {
  // A frame carried over from another orientation: the region it covered stays covered.
  for (Orientation o : kAll) {
    const OrientedImage image{o, kWidth, kHeight};
    FrameEditor e = editorFor(image);
    const FrameRect stored{8, 8, 13, 6};
    const FrameRect asked = image.shownRect(stored);
    e.placeFrame(asked);
    const FrameRect f = e.frame();
    expectFrameRules(image, f, "placed, orientation " + std::to_string(o));
    EXPECT_LE(f.x, asked.x) << o;
    EXPECT_LE(f.y, asked.y) << o;
    EXPECT_GE(f.x + f.width, asked.x + asked.width) << o;
    EXPECT_GE(f.y + f.height, asked.y + asked.height) << o;
  }
}

// The engine as the judge: every frame the editor allows is saved exactly,
// without a note about aligning or trimming.
TEST(OrientedFrame, TheEngineSavesExactlyTheFramesTheEditorAllows) {
  const std::string source = testsupport::tempPath(".jpg"), output = testsupport::tempPath(".jpg");
  testsupport::writeFileBytes(source, testsupport::flatGrayJpeg(kWidth, kHeight));
  std::mt19937 random(7);
  for (Orientation o : kAll) {
    const OrientedImage image{o, kWidth, kHeight};
    for (int trial = 0; trial < 6; ++trial) {
      FrameEditor e = editorFor(image);
      std::uniform_int_distribution<int> x(0, image.shownWidth() - 1), y(0, image.shownHeight() - 1);
      const ImagePoint from{x(random), y(random)};
      e.leftButtonDown(from);
      e.mouseMove({x(random), y(random)}, true, trial % 2 == 0);
      e.leftButtonUp();
      const FrameRect f = e.frame();
      DriverLog log;
      WriteOptions options;
      options.coding = CodingMethod::Huffman;
      options.copyMode = MarkerCopyMode::CopyNone;
      options.log = &log;
      options.quiet = true;
      options.perfect = true; // a trim would fail the call
      const TransformSpec spec{.kind = o, .crop = true, .region = f};
      ASSERT_EQ(transformJpegFile(source.c_str(), output.c_str(), spec, "", options), 1)
          << o << " " << e.frameText() << (log.messages.empty() ? "" : " " + log.messages.back().text);
      EXPECT_EQ(log.placed, f) << o << e.frameText();
      EXPECT_TRUE(log.notes.empty()) << o << e.frameText() << " " << (log.notes.empty() ? "" : log.notes[0]);
    }
  }
  std::remove(source.c_str());
  std::remove(output.c_str());
}

} // namespace
