// SPDX-License-Identifier: MIT
// The image document's orientation: the bitmap held turned to the way it
// is shown, each view's frame carried over when it turns, and the block grid
// as shown.
#include <utility>
#include <vector>

#include "gui/dib_doc.h"
#include "gui/dib_view.h"
#include "gui/oriented_bitmap.h"
#include "platform/qt_wait_cursor.h"

void CDibDoc::installBitmap(platform::GlobalHandle bitmap) {
  freeBitmap();
  m_hBitmap = bitmap;
}

platform::GlobalHandle CDibDoc::turnedToShown(platform::GlobalHandle stored) const {
  if (m_orientation == transform::TransformNone || stored == nullptr) return stored;
  platform::GlobalHandle turned =
      gui::OrientBitmap(static_cast<const uint8_t*>(platform::globalLock(stored)), m_orientation);
  platform::globalUnlock(stored);
  if (turned == nullptr) return stored; // shown as stored rather than not at all
  platform::globalFree(stored);
  return turned;
}

bool CDibDoc::canTurn() const { return gui::CanOrientBitmap(m_pPacked); }

gui::OrientedImage CDibDoc::orientedImage() const {
  const bool swapped = gui::swapsAxes(m_orientation);
  return {m_orientation, swapped ? m_nImageHeight : m_nImageWidth, swapped ? m_nImageWidth : m_nImageHeight};
}

gui::GridAxis CDibDoc::gridAcross() const { return orientedImage().gridAcross(m_nBlockWidth, m_nBlockHeight); }
gui::GridAxis CDibDoc::gridDown() const { return orientedImage().gridDown(m_nBlockWidth, m_nBlockHeight); }

bool CDibDoc::orientBitmap(gui::Orientation orientation) {
  if (orientation == m_orientation) return true;
  if (m_pPacked == nullptr) return false;
  const gui::Orientation step = gui::composeOrientation(gui::inverseOrientation(m_orientation), orientation);
  platform::GlobalHandle turned;
  {
    platform::WaitCursor wait;
    turned = gui::OrientBitmap(m_pPacked, step);
  }
  if (turned == nullptr) return false;
  installBitmap(turned); // a full bitmap still loading is turned when it comes
  if (m_nBitmapScale > 1 && gui::swapsAxes(step)) std::swap(m_nImageWidth, m_nImageHeight); // the header's size, shown
  m_orientation = orientation;
  InitBitmapData();
  emit orientationChanged();
  return true;
}

void CDibDoc::setOrientation(gui::Orientation orientation) {
  // The views' frames as stored pixels, to be shown again in the new orientation.
  std::vector<gui::FrameRect> stored;
  for (CDibView* view : m_views) stored.push_back(orientedImage().storedRect(view->editor().frame()));
  if (!orientBitmap(orientation)) return;
  for (size_t i = 0; i < m_views.size(); ++i) m_views[i]->placeFrame(orientedImage().shownRect(stored[i]));
}
