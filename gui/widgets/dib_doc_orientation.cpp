// SPDX-License-Identifier: MIT
// The image document's orientation: the bitmap held turned to the way it
// is shown, each view's frame carried over when it turns, and the block grid
// as shown.
#include <utility>
#include <vector>

#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "pixels/oriented_bitmap.h"
#include "platform/widgets/qt_wait_cursor.h"

void CDibDoc::installBitmap(platform::GlobalHandle bitmap) {
  freeBitmap();
  m_hBitmap = bitmap;
}

platform::GlobalHandle CDibDoc::turnedToShown(platform::GlobalHandle stored) const {
  if (m_orientation == transform::TransformNone || stored == nullptr) return stored;
  platform::GlobalHandle turned =
      pixels::OrientBitmap(static_cast<const uint8_t*>(platform::globalLock(stored)), m_orientation);
  platform::globalUnlock(stored);
  if (turned == nullptr) return stored; // shown as stored rather than not at all
  platform::globalFree(stored);
  return turned;
}

bool CDibDoc::canTurn() const { return pixels::CanOrientBitmap(m_pPacked); }

transform::OrientedImage CDibDoc::orientedImage() const {
  const bool swapped = transform::swapsAxes(m_orientation);
  return {m_orientation, swapped ? m_nImageHeight : m_nImageWidth, swapped ? m_nImageWidth : m_nImageHeight};
}

transform::FrameRecord CDibDoc::frame() const {
  const transform::OrientedImage image = orientedImage();
  return {.region = m_frame,
          .orientation = image.orientation,
          .imageWidth = image.width,
          .imageHeight = image.height,
          .blockWidth = m_nBlockWidth,
          .blockHeight = m_nBlockHeight};
}

transform::GridAxis CDibDoc::gridAcross() const { return orientedImage().gridAcross(m_nBlockWidth, m_nBlockHeight); }
transform::GridAxis CDibDoc::gridDown() const { return orientedImage().gridDown(m_nBlockWidth, m_nBlockHeight); }

bool CDibDoc::orientBitmap(transform::Orientation orientation) {
  if (orientation == m_orientation) return true;
  if (m_pPacked == nullptr) return false;
  const transform::Orientation step =
      transform::composeOrientation(transform::inverseOrientation(m_orientation), orientation);
  platform::GlobalHandle turned;
  {
    platform::WaitCursor wait;
    turned = pixels::OrientBitmap(m_pPacked, step);
  }
  if (turned == nullptr) return false;
  installBitmap(turned); // a full bitmap still loading is turned when it comes
  if (m_nBitmapScale > 1 && transform::swapsAxes(step))
    std::swap(m_nImageWidth, m_nImageHeight); // the header's size, shown
  m_orientation = orientation;
  InitBitmapData();
  emit orientationChanged();
  return true;
}

void CDibDoc::turn(transform::Orientation step, gui::EditKind kind) {
  const transform::Orientation before = m_orientation;
  const transform::FrameRect frameBefore = m_views.empty() ? m_frame : m_views.front()->editor().frame();
  setOrientation(transform::composeOrientation(m_orientation, step));
  if (m_orientation == before || m_views.empty()) return;
  m_history.push({.kind = kind,
                  .view = m_viewKeys.front(),
                  .frameBefore = frameBefore,
                  .frameAfter = m_views.front()->editor().frame(),
                  .orientationBefore = before,
                  .orientationAfter = m_orientation});
  emit historyChanged();
}

void CDibDoc::recordEdit(const CDibView* view, const gui::FrameEdit& edit) {
  const int key = viewKey(view);
  if (key < 0) return;
  m_history.push(gui::frameStep(edit, key, m_orientation));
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
  const transform::Orientation orientation = before ? step.orientationBefore : step.orientationAfter;
  if (orientation != m_orientation) setOrientation(orientation); // carries every view's frame along
  for (size_t i = 0; i < m_views.size(); ++i)
    if (m_viewKeys[i] == step.view) m_views[i]->restoreFrame(before ? step.frameBefore : step.frameAfter);
}

void CDibDoc::setOrientation(transform::Orientation orientation) {
  // The views' frames as stored pixels, to be shown again in the new orientation.
  std::vector<transform::FrameRect> stored;
  for (CDibView* view : m_views) stored.push_back(orientedImage().storedRect(view->editor().frame()));
  if (!orientBitmap(orientation)) return;
  for (size_t i = 0; i < m_views.size(); ++i) m_views[i]->placeFrame(orientedImage().shownRect(stored[i]));
}
