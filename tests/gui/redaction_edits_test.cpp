// SPDX-License-Identifier: MIT
// The edits of a photo's redactions: Redact Frame records the frame in
// stored pixels (so it follows every turn) and refuses what makes no sense;
// removing one or all; each a step of the undo history that puts the list
// back, kept when the view that made it closes; the rows the list shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/edit_history.h"
#include "gui/redaction_edits.h"

namespace {

using gui::EditHistory;
using gui::EditKind;
using transform::FrameRecord;
using transform::FrameRect;

// The view id every edit below is made for. forgetView is later given this same id.
constexpr int kView = 3;

// A 100x75 picture on a 16-pixel grid, shown as `orientation`, framed by `region` (as shown).
FrameRecord picture(FrameRect region, transform::Orientation orientation = transform::TransformNone) {
  // 100 is not a multiple of 16 (6.25 blocks) and 75 is not either (about 4.7 blocks), so the
  // right and bottom blocks are partial.
  return {.region = region,
          .orientation = orientation,
          .imageWidth = 100,
          .imageHeight = 75,
          .blockWidth = 16,
          .blockHeight = 16};
}

// Each refused case leaves the list unchanged and carries one of the gui refusal texts. An
// accepted case has an empty refusal.
TEST(RedactionEdits, RedactFrameRecordsTheFrameInStoredPixelsOrSaysWhyNot) {
  const std::vector<FrameRect> listed = {{0, 0, 16, 16}};
  struct Case {
    const char* name;
    FrameRecord frame;
    // An empty `after` marks a case that must be refused.
    std::vector<FrameRect> after; // empty: refused
    const char* refusal;
  };
  // Turned right, the picture is shown 75 wide and 100 high. The shown frame {27, 16, 32, 48} maps
  // back to stored x = shown y = 16 and stored y = 75 - 27 - 32 = 16. Width and height swap,
  // giving {16, 16, 48, 32}. A frame that covers the whole shown picture is refused in any
  // orientation.
  const Case cases[] = {
      {"upright", picture({16, 32, 48, 16}), {{0, 0, 16, 16}, {16, 32, 48, 16}}, ""},
      {"turned right: stored as the file holds it",
       picture({27, 16, 32, 48}, transform::TransformRot90),
       {{0, 0, 16, 16}, {16, 16, 48, 32}},
       ""},
      {"no frame", picture({0, 0, 0, 0}), {}, gui::kRedactNoFrame},
      {"the whole picture", picture({0, 0, 100, 75}), {}, gui::kRedactWholeImage},
      {"the whole picture turned", picture({0, 0, 75, 100}, transform::TransformRot270), {}, gui::kRedactWholeImage},
      {"already listed", picture({0, 0, 16, 16}), {}, gui::kRedactAlready},
  };
  for (const Case& c : cases) {
    const gui::RedactionEdit edit = gui::redactFrame(listed, c.frame, kView);
    EXPECT_EQ(edit.done, !c.after.empty()) << c.name;
    EXPECT_EQ(edit.refusal, c.refusal) << c.name;
    // A refused edit has no step to check.
    if (!edit.done) continue;
    EXPECT_EQ(edit.step.kind, EditKind::RedactFrame);
    EXPECT_EQ(edit.step.redactionsBefore, listed) << c.name;
    EXPECT_EQ(edit.step.redactionsAfter, c.after) << c.name;
    // The step changes only the redaction list; orientation and frame are carried through
    // unchanged.
    EXPECT_EQ(edit.step.orientationBefore, c.frame.orientation) << "a redaction turns nothing";
    EXPECT_EQ(edit.step.orientationAfter, c.frame.orientation);
    EXPECT_EQ(edit.step.frameBefore, edit.step.frameAfter) << "nor moves the frame";
  }
}

TEST(RedactionEdits, EveryChangeIsAStepThatUndoPutsBack) {
  EditHistory history;
  std::vector<FrameRect> list;
  // Pushes each step and adopts its resulting list, so the next edit starts from the current
  // redactions, as the view would.
  const auto apply = [&](const gui::RedactionEdit& edit) {
    ASSERT_TRUE(edit.done);
    history.push(edit.step);
    list = edit.step.redactionsAfter;
  };
  apply(gui::redactFrame(list, picture({16, 16, 16, 16}), kView));
  apply(gui::redactFrame(list, picture({48, 32, 32, 16}), kView));
  EXPECT_EQ(history.undoText(), "Undo Redact Frame");
  // Index 0 is the first listed redaction, {16, 16, 16, 16}.
  apply(gui::removeRedaction(list, 0, transform::TransformNone));
  EXPECT_EQ(list, (std::vector<FrameRect>{{48, 32, 32, 16}}));
  EXPECT_EQ(history.undoText(), "Undo Remove Redaction");
  apply(gui::removeAllRedactions(list, transform::TransformNone));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(history.undoText(), "Undo Remove All Redactions");

  // Nothing to remove: no step.
  EXPECT_FALSE(gui::removeAllRedactions(list, transform::TransformNone).done);
  // An index past the end or below zero removes nothing and yields no step.
  EXPECT_FALSE(gui::removeRedaction({{0, 0, 8, 8}}, 1, transform::TransformNone).done);
  EXPECT_FALSE(gui::removeRedaction({{0, 0, 8, 8}}, -1, transform::TransformNone).done);

  // Undo walks the list back through every state, redo forward again.
  const std::vector<std::vector<FrameRect>> states = {
      {}, {{16, 16, 16, 16}}, {{16, 16, 16, 16}, {48, 32, 32, 16}}, {{48, 32, 32, 16}}, {}};
  // Walks i from 4 down to 1. The step undone at each turn must restore states[i - 1], so the list
  // passes back through every earlier state in reverse.
  for (size_t i = states.size() - 1; i > 0; --i) {
    const gui::EditStep* step = history.undo();
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->changesRedactions());
    EXPECT_EQ(step->redactionsBefore, states[i - 1]) << "undo to state " << i - 1;
  }
  // Four undos used up the four steps.
  EXPECT_FALSE(history.canUndo());
  // Redo starts again from the oldest step, the first Redact Frame.
  const gui::EditStep* redone = history.redo();
  ASSERT_NE(redone, nullptr);
  // Its after-list is the single redaction it added.
  EXPECT_EQ(redone->redactionsAfter, states[1]);
}

// forgetView removes the view's frame move but keeps its redaction, because the redaction belongs
// to the picture, not to the view.
TEST(RedactionEdits, ClosingTheViewKeepsTheRedactionStepsOfThePicture) {
  EditHistory history;
  gui::EditStep move{
      .kind = EditKind::MoveFrame, .view = kView, .frameBefore = {0, 0, 16, 16}, .frameAfter = {16, 0, 16, 16}};
  history.push(move);
  // Redacting with an empty list always succeeds for this frame, so its step can be pushed without
  // checking done.
  history.push(gui::redactFrame({}, picture({16, 0, 16, 16}), kView).step);
  history.forgetView(kView);
  ASSERT_EQ(history.count(), 1u);
  EXPECT_EQ(history.undoText(), "Undo Redact Frame");
}

// Each stored rectangle is widened to the 16x16 blocks it touches: {20, 20, 8, 8} lies inside the
// block at 16,16. Rows are numbered from 1 in list order.
TEST(RedactionEdits, RowsNameTheFilledBlocksAsShown) {
  const std::vector<FrameRect> stored = {{20, 20, 8, 8}, {0, 0, 8, 8}};
  // Upright, each row gives the filled block as WxH+X+Y.
  EXPECT_EQ(gui::redactionRows(stored, picture({})), (std::vector<std::string>{"1. 16x16+16+16", "2. 16x16+0+0"}));
  // Turned right, the stored block at (16, 16) is shown at x = 75 - 16 - 16 = 43, y = 16. The
  // block at (0, 0) is shown at x = 75 - 0 - 16 = 59, y = 0.
  EXPECT_EQ(gui::redactionRows(stored, picture({}, transform::TransformRot90)),
            (std::vector<std::string>{"1. 16x16+43+16", "2. 16x16+59+0"}));
}

} // namespace
