// SPDX-License-Identifier: MIT
// The image document's orientation: the bitmap held turned to the way it
// is shown, and turned further on request.
#include <utility>

#include "gui/widgets/dib_doc.h"
#include "pixels/oriented_bitmap.h"
#include "platform/widgets/qt_wait_cursor.h"

platform::GlobalHandle CDibDoc::turnedToShown(platform::GlobalHandle stored) const {
  if (m_orientation == transform::TransformNone || stored == nullptr) return stored;
  platform::GlobalHandle turned =
      pixels::orientBitmap(static_cast<const uint8_t*>(platform::globalLock(stored)), m_orientation);
  platform::globalUnlock(stored);
  if (turned == nullptr) return stored; // shown as stored rather than not at all
  platform::globalFree(stored);
  return turned;
}

bool CDibDoc::canTurn() const { return pixels::canOrientBitmap(m_packed); }

bool CDibDoc::turnBitmapTo(transform::Orientation orientation) {
  if (orientation == m_orientation) return true;
  if (m_packed == nullptr) return false;
  const transform::Orientation step =
      transform::composeOrientation(transform::inverseOrientation(m_orientation), orientation);
  platform::GlobalHandle turned;
  {
    platform::WaitCursor wait;
    turned = pixels::orientBitmap(m_packed, step);
  }
  if (turned == nullptr) return false;
  installBitmap(turned); // a full bitmap still loading is turned when it comes
  if (m_bitmapScale > 1 && transform::swapsAxes(step)) std::swap(m_nImageWidth, m_nImageHeight); // the header's, shown
  m_orientation = orientation;
  InitBitmapData();
  emit orientationChanged();
  return true;
}

void CDibDoc::forgetView(int viewKey) {
  m_history.forgetView(viewKey);
  emit historyChanged();
}

void CDibDoc::recordEdit(int viewKey, const gui::FrameEdit& edit) {
  recordStep(gui::frameStep(edit, viewKey, m_orientation));
}

void CDibDoc::recordStep(const gui::EditStep& step) {
  m_history.push(step);
  emit historyChanged();
}

void CDibDoc::undo() {
  if (const gui::EditStep* step = m_history.undo()) restoreStep(*step, true);
  emit historyChanged();
}

void CDibDoc::redo() {
  if (const gui::EditStep* step = m_history.redo()) restoreStep(*step, false);
  emit historyChanged();
}

void CDibDoc::restoreStep(const gui::EditStep& step, bool before) {
  if (step.changesRedactions()) { // the picture's list, not a view's frame
    setRedactions(before ? step.redactionsBefore : step.redactionsAfter);
    return;
  }
  const transform::Orientation orientation = before ? step.orientationBefore : step.orientationAfter;
  if (orientation != m_orientation) setOrientation(orientation); // carries every view's frame along
  emit frameRestored(step.view, before ? step.frameBefore : step.frameAfter);
}

void CDibDoc::setOrientation(transform::Orientation orientation) {
  const transform::Orientation previous = m_orientation;
  if (turnBitmapTo(orientation) && orientation != previous) emit turned(previous);
}
