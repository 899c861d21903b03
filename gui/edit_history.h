// SPDX-License-Identifier: MIT
// The undo history of one document: the frame editor's finished edits and
// the turns of the picture, each with what it changed before and after, so
// that Undo and Redo put either state back. The document's widget wraps it
// and the Edit menu names its steps ("Undo Move Frame").
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "gui/frame_editor.h"
#include "transform/orientation.h"

namespace gui {

constexpr size_t kMaxEditSteps = 100; // steps kept; the oldest go first

// One step: a view's frame changed, for a turn the picture's orientation,
// and for a redaction the picture's list of redacted regions.
struct EditStep {
  EditKind kind = EditKind::MoveFrame; // what was done (names the step)
  int view = 0;                        // the view whose frame it changed (each view keeps its own frame)
  FrameRect frameBefore{};             // that frame before, image pixels as shown before
  FrameRect frameAfter{};              // and after, as shown after
  transform::Orientation orientationBefore = transform::TransformNone; // the picture's orientation before
  transform::Orientation orientationAfter = transform::TransformNone;  // and after (the same but for turns)
  bool merges = false; // a key step: joins the step before it of the same kind in the same view
  std::vector<transform::FrameRect> redactionsBefore{}; // the picture's redactions before, stored pixels
  std::vector<transform::FrameRect> redactionsAfter{};  // and after (the same but for redaction steps)

  // Whether the step changed the picture's redactions (not a view's frame).
  bool changesRedactions() const { return redactionsBefore != redactionsAfter; }
};

// The step of a frame edit made in `view` of a picture shown in `orientation`.
EditStep frameStep(const FrameEdit& edit, int view, transform::Orientation orientation);

class EditHistory {
 public:
  // A new step: the steps undone before it are dropped. A key step merges
  // into the step before it when that is one of the same kind and view
  // (and not the state last saved), so a run of arrow keys is one step.
  void push(const EditStep& step);
  // The step to take back (then it is undone), or null when there is none.
  const EditStep* undo();
  // The step to do again (then it is done), or null.
  const EditStep* redo();
  bool canUndo() const { return m_index > 0; }
  bool canRedo() const { return m_index < m_steps.size(); }
  // "Undo Move Frame" / "Redo Move Frame", or "Undo" / "Redo" with nothing to take.
  std::string undoText() const;
  std::string redoText() const;

  // The state as it is now was saved (or loaded): what isClean() compares.
  void setClean();
  // Whether the frame and orientation are as last saved: no unsaved work.
  bool isClean() const { return m_hasClean && m_clean == m_index; }
  // Drops every step (another photo was loaded); the state is clean.
  void clear();
  // A view closed: its steps are dropped (the frame they would restore is gone).
  void forgetView(int view);
  size_t count() const { return m_steps.size(); }

 private:
  std::vector<EditStep> m_steps; // oldest first
  size_t m_index = 0;            // steps done: m_steps[0..m_index) are undoable
  size_t m_clean = 0;            // m_index when the state was last saved
  bool m_hasClean = true;        // false when the saved state's step was dropped
};

} // namespace gui
