// SPDX-License-Identifier: MIT
// The undo history of one document.
#include "gui/edit_history.h"

#include <algorithm>

namespace gui {

EditStep frameStep(const FrameEdit& edit, int view, transform::Orientation orientation) {
  return {.kind = edit.kind,
          .view = view,
          .frameBefore = edit.before,
          .frameAfter = edit.after,
          .orientationBefore = orientation,
          .orientationAfter = orientation,
          .merges = edit.merges};
}

void EditHistory::push(const EditStep& step) {
  m_steps.resize(m_index); // what was undone can no longer be redone
  if (m_hasClean && m_clean > m_index) m_hasClean = false;
  if (step.merges && m_index > 0 && !(m_hasClean && m_clean == m_index)) {
    EditStep& last = m_steps[m_index - 1];
    if (last.merges && last.kind == step.kind && last.view == step.view &&
        last.orientationAfter == step.orientationBefore) {
      last.frameAfter = step.frameAfter;
      return;
    }
  }
  m_steps.push_back(step);
  ++m_index;
  if (m_steps.size() > kMaxEditSteps) {
    m_steps.erase(m_steps.begin());
    --m_index;
    if (m_hasClean && m_clean == 0)
      m_hasClean = false; // the saved state is out of reach
    else if (m_hasClean)
      --m_clean;
  }
}

const EditStep* EditHistory::undo() {
  if (!canUndo()) return nullptr;
  return &m_steps[--m_index];
}

const EditStep* EditHistory::redo() {
  if (!canRedo()) return nullptr;
  return &m_steps[m_index++];
}

std::string EditHistory::undoText() const {
  return canUndo() ? std::string("Undo ") + editName(m_steps[m_index - 1].kind) : std::string("Undo");
}

std::string EditHistory::redoText() const {
  return canRedo() ? std::string("Redo ") + editName(m_steps[m_index].kind) : std::string("Redo");
}

void EditHistory::setClean() {
  m_clean = m_index;
  m_hasClean = true;
}

void EditHistory::clear() {
  m_steps.clear();
  m_index = 0;
  setClean();
}

void EditHistory::forgetView(int view) {
  // The steps before the current state that stay, and those after it.
  size_t kept = 0, keptDone = 0, keptClean = 0;
  bool cleanKept = false;
  for (size_t i = 0; i <= m_steps.size(); ++i) {
    if (m_hasClean && i == m_clean) {
      keptClean = kept;
      cleanKept = true;
    }
    if (i == m_index) keptDone = kept;
    if (i == m_steps.size()) break;
    // A turn or a redaction changes the picture: it stays; a frame step of the closed view goes.
    const bool turn = m_steps[i].orientationBefore != m_steps[i].orientationAfter;
    if (turn || m_steps[i].changesRedactions() || m_steps[i].view != view) m_steps[kept++] = m_steps[i];
  }
  m_steps.resize(kept);
  m_index = keptDone;
  m_clean = keptClean;
  m_hasClean = cleanKept;
}

} // namespace gui
