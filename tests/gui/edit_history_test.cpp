// SPDX-License-Identifier: MIT
// The undo history of a document: steps undone and redone in order and
// named for the Edit menu, a new step dropping what was undone, runs of key
// steps merged, the saved state, the oldest steps dropped past the limit,
// and the steps of a closed view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/edit_history.h"

namespace {

using gui::EditHistory;
using gui::EditKind;
using gui::EditStep;
using transform::FrameRect;

EditStep step(EditKind kind, int x, int view = 1, bool merges = false) {
  return {
      .kind = kind, .view = view, .frameBefore = {x - 16, 0, 64, 64}, .frameAfter = {x, 0, 64, 64}, .merges = merges};
}

TEST(EditHistory, UndoAndRedoInOrderNamedForTheMenu) {
  EditHistory h;
  EXPECT_FALSE(h.canUndo());
  EXPECT_EQ(h.undoText(), "Undo");
  EXPECT_EQ(h.redoText(), "Redo");
  EXPECT_EQ(h.undo(), nullptr);
  h.push(step(EditKind::NewFrame, 16));
  h.push(step(EditKind::MoveFrame, 32));
  EditStep turn = step(EditKind::RotateLeft, 48);
  turn.orientationAfter = transform::TransformRot270;
  h.push(turn);
  EXPECT_EQ(h.undoText(), "Undo Rotate Left");
  const EditStep* undone = h.undo();
  ASSERT_NE(undone, nullptr);
  EXPECT_EQ(undone->orientationBefore, transform::TransformNone);
  EXPECT_EQ(undone->orientationAfter, transform::TransformRot270);
  EXPECT_EQ(h.undoText(), "Undo Move Frame");
  EXPECT_EQ(h.redoText(), "Redo Rotate Left");
  EXPECT_EQ(h.undo()->frameBefore, (FrameRect{16, 0, 64, 64}));
  EXPECT_EQ(h.undo()->kind, EditKind::NewFrame);
  EXPECT_EQ(h.undo(), nullptr);
  EXPECT_EQ(h.redo()->kind, EditKind::NewFrame);
  EXPECT_EQ(h.redo()->kind, EditKind::MoveFrame);
  // A new step drops the one still to redo.
  h.push(step(EditKind::DefineFrame, 64));
  EXPECT_FALSE(h.canRedo());
  EXPECT_EQ(h.count(), 3u);
  EXPECT_EQ(h.undoText(), "Undo Define Frame");
}

TEST(EditHistory, ARunOfKeyStepsIsOneStep) {
  EditHistory h;
  h.push(step(EditKind::NewFrame, 16));
  for (int x = 32; x <= 96; x += 16) h.push(step(EditKind::MoveFrame, x, 1, true));
  EXPECT_EQ(h.count(), 2u);
  const EditStep* moved = h.undo();
  EXPECT_EQ(moved->frameBefore, (FrameRect{16, 0, 64, 64})); // where the run began
  EXPECT_EQ(moved->frameAfter, (FrameRect{96, 0, 64, 64}));  // where it ended
  h.redo();
  // Another kind, another view, a mouse step or a save between them starts a new step.
  h.push(step(EditKind::ResizeFrame, 112, 1, true));
  h.push(step(EditKind::ResizeFrame, 128, 2, true));
  h.push(step(EditKind::ResizeFrame, 144, 2, false));
  h.push(step(EditKind::ResizeFrame, 160, 2, true));
  h.setClean();
  h.push(step(EditKind::ResizeFrame, 176, 2, true));
  EXPECT_EQ(h.count(), 7u);
}

TEST(EditHistory, TheSavedStateTellsWhetherWorkIsUnsaved) {
  EditHistory h;
  EXPECT_TRUE(h.isClean());
  h.push(step(EditKind::NewFrame, 16));
  EXPECT_FALSE(h.isClean());
  h.setClean();
  EXPECT_TRUE(h.isClean());
  h.push(step(EditKind::MoveFrame, 32));
  EXPECT_FALSE(h.isClean());
  h.undo();
  EXPECT_TRUE(h.isClean()); // back at the saved frame
  h.undo();
  EXPECT_FALSE(h.isClean());
  h.push(step(EditKind::DefineFrame, 48)); // the saved state can no longer be reached
  EXPECT_FALSE(h.isClean());
  h.undo();
  EXPECT_FALSE(h.isClean());
  h.clear();
  EXPECT_TRUE(h.isClean());
  EXPECT_EQ(h.count(), 0u);
}

TEST(EditHistory, KeepsTheNewestStepsUpToItsLimit) {
  EditHistory h;
  h.push(step(EditKind::NewFrame, 0));
  h.setClean(); // saved after the first step, which will be dropped
  for (size_t i = 1; i <= gui::kMaxEditSteps + 10; ++i) h.push(step(EditKind::DefineFrame, int(i) * 16));
  EXPECT_EQ(h.count(), gui::kMaxEditSteps);
  size_t undone = 0;
  while (h.undo() != nullptr) ++undone;
  EXPECT_EQ(undone, gui::kMaxEditSteps);
  EXPECT_FALSE(h.isClean());
}

TEST(EditHistory, AClosedViewTakesItsFrameStepsAlong) {
  EditHistory h;
  h.push(step(EditKind::NewFrame, 16, 1));
  h.push(step(EditKind::MoveFrame, 32, 2));
  EditStep turn = step(EditKind::Rotate180, 48, 2);
  turn.orientationAfter = transform::TransformRot180;
  h.push(turn);
  h.push(step(EditKind::DefineFrame, 64, 2));
  h.undo(); // Define Frame still to redo
  h.forgetView(2);
  EXPECT_EQ(h.count(), 2u); // the new frame of view 1 and the turn, which changed the picture
  EXPECT_EQ(h.undoText(), "Undo Rotate 180");
  EXPECT_FALSE(h.canRedo());
  EXPECT_EQ(h.undo()->kind, EditKind::Rotate180);
  EXPECT_EQ(h.undo()->kind, EditKind::NewFrame);
}

TEST(EditHistory, AFrameEditBecomesAStepOfItsView) {
  const gui::FrameEdit edit{EditKind::ResizeFrame, {0, 0, 16, 16}, {0, 0, 32, 16}, true};
  const EditStep s = gui::frameStep(edit, 7, transform::TransformRot90);
  EXPECT_EQ(s.kind, EditKind::ResizeFrame);
  EXPECT_EQ(s.view, 7);
  EXPECT_EQ(s.frameBefore, edit.before);
  EXPECT_EQ(s.frameAfter, edit.after);
  EXPECT_EQ(s.orientationBefore, transform::TransformRot90);
  EXPECT_EQ(s.orientationAfter, transform::TransformRot90);
  EXPECT_TRUE(s.merges);
}

} // namespace
