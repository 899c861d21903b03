// SPDX-License-Identifier: MIT
// Placing a frame from values rather than the mouse: Define Frame, the
// keys, a frame carried over from another orientation or found inside
// borders, and the kept width-to-height ratio. Framable coordinates, as in
// frame_editor.cpp.
#include <algorithm>
#include <climits>

#include "gui/frame_editor.h"
#include "gui/frame_grid.h"
#include "gui/frame_ratio.h"

namespace gui {

using namespace frame_grid;

int FrameEditor::snapStart(int64_t v, int64_t last, int size, int block) const {
  return static_cast<int>(transform::snapFrameStart(std::clamp<Wide>(v, 0, size - 1), last, size, block, m_snap));
}

void FrameEditor::keepRatio(bool left, bool top, bool right, bool bottom, AxisSnap snap, int lengthAtLeast,
                            int lengthAtMost) {
  if (!m_ratio) return;
  RatioFit fit;
  fit.lengthAtLeast = lengthAtLeast;
  fit.lengthAtMost = lengthAtMost;
  fit.imageWidth = m_nImageWidth;
  fit.imageHeight = m_nImageHeight;
  fit.blockWidth = m_nBlockWidth;
  fit.blockHeight = m_nBlockHeight;
  fit.endpointSnap = snap.across || snap.down; // one rule for both axes: an axis bound to the grid binds both
  fit.ratio = *m_ratio;
  fit.moving = {left, top, right, bottom};
  const FrameRect f = fitFrameRatio(fit, framableFrame());
  m_nMarginLeft = f.x;
  m_nMarginTop = f.y;
  m_nMarginRight = m_nImageWidth - f.x - f.width;
  m_nMarginBottom = m_nImageHeight - f.y - f.height;
}

DefineFrameValues FrameEditor::defineStart(const DefineFrameValues& last) const {
  if (!m_hasImage || wholeImage()) return last;
  const FrameRect f = frame();
  return {f.width, f.height, f.x, f.y};
}

EditOutcome FrameEditor::defineFrame(DefineFrameValues& values) {
  if (!m_hasImage) return {};
  const FrameRect before = frame();
  // Offsets inside the image move to the grid; those in the partial block
  // before the first grid line go to that line.
  if (values.m_nDefineX >= 0 && values.m_nDefineX < imageWidth()) {
    m_nMarginLeft =
        snapStart(std::max(values.m_nDefineX - m_phaseX, 0), m_nImageWidth - 1, m_nImageWidth, m_nBlockWidth);
    values.m_nDefineX = m_nMarginLeft + m_phaseX;
  }
  if (values.m_nDefineY >= 0 && values.m_nDefineY < imageHeight()) {
    m_nMarginTop =
        snapStart(std::max(values.m_nDefineY - m_phaseY, 0), m_nImageHeight - 1, m_nImageHeight, m_nBlockHeight);
    values.m_nDefineY = m_nMarginTop + m_phaseY;
  }
  values.m_nDefineWidth = sizeOnAxis(values.m_nDefineWidth, m_nImageWidth, m_nBlockWidth, m_farOnGridX);
  values.m_nDefineHeight = sizeOnAxis(values.m_nDefineHeight, m_nImageHeight, m_nBlockHeight, m_farOnGridY);
  m_nMarginRight = placeExtent(m_nMarginLeft, values.m_nDefineWidth, m_nImageWidth, m_nBlockWidth);
  m_nMarginBottom = placeExtent(m_nMarginTop, values.m_nDefineHeight, m_nImageHeight, m_nBlockHeight);
  if (m_ratio) { // the width asked for leads; the values tell what the ratio made of them
    keepRatio(false, false, true, true, snapFor(false));
    const FrameRect f = frame();
    values.m_nDefineX = f.x;
    values.m_nDefineY = f.y;
    values.m_nDefineWidth = f.width;
    values.m_nDefineHeight = f.height;
  }
  EditOutcome out;
  out.frameTextChanged = true;
  out.repaint = true;
  out.edit = finishedEdit(EditKind::DefineFrame, before);
  return out;
}

namespace {

// A start moved by `blocks` grid steps, kept where an extent of `length` fits in `size`.
int nudgedStart(int start, int blocks, int length, int size, int block) {
  const Wide lastFit = snapDown(Wide{size} - length, block);
  return static_cast<int>(std::clamp<Wide>(Wide{start} + Wide{blocks} * block, 0, lastFit));
}

// The far edge (last pixel) moved to the end of the next or previous block.
int grownEdge(int edge, int blocks, int start, int size, int block) {
  Wide moved = edge;
  for (; blocks > 0; --blocks) moved = std::min<Wide>(snapToBlockEnd(moved + 1, block), size - 1);
  for (; blocks < 0; ++blocks)
    if (snapDown(moved, block) - 1 >= start) moved = snapDown(moved, block) - 1;
  return static_cast<int>(moved);
}

} // namespace

EditOutcome FrameEditor::nudge(int blocksAcross, int blocksDown) {
  if (!keysAct()) return {};
  const FrameRect before = frame();
  const FrameRect f = framableFrame();
  const int left = nudgedStart(f.x, blocksAcross, f.width, m_nImageWidth, m_nBlockWidth);
  const int top = nudgedStart(f.y, blocksDown, f.height, m_nImageHeight, m_nBlockHeight);
  EditOutcome out = placeKeyed(left, top, left + f.width - 1, top + f.height - 1);
  out.edit = finishedEdit(EditKind::MoveFrame, before, true);
  return out;
}

EditOutcome FrameEditor::growEdges(int blocksRight, int blocksDown, bool endpointSnap) {
  if (!keysAct()) return {};
  const FrameRect before = frame();
  const FrameRect f = framableFrame();
  EditOutcome out = placeKeyed(f.x, f.y, grownEdge(f.x + f.width - 1, blocksRight, f.x, m_nImageWidth, m_nBlockWidth),
                               grownEdge(f.y + f.height - 1, blocksDown, f.y, m_nImageHeight, m_nBlockHeight));
  if (m_ratio && !(framableFrame() == f)) {
    // The side the key moved leads, and it does go the key's way: longer for
    // a positive count, shorter for a negative one, whatever length the ratio
    // then needs (the nearest exact one may be some blocks further).
    const int count = blocksRight != 0 ? blocksRight : blocksDown;
    const int length = blocksRight != 0 ? f.width : f.height;
    keepRatio(false, false, blocksRight != 0, blocksRight == 0 && blocksDown != 0, snapFor(endpointSnap),
              count > 0 ? length + 1 : 1, count > 0 ? INT_MAX : length - 1);
    const FrameRect g = framableFrame();
    const int reached = blocksRight != 0 ? g.width : g.height;
    if (count > 0 ? reached <= length : reached >= length) placeKeyed(f.x, f.y, f.x + f.width - 1, f.y + f.height - 1);
    out.frameTextChanged = out.repaint = !(framableFrame() == f);
  }
  out.edit = finishedEdit(EditKind::ResizeFrame, before, true);
  return out;
}

EditOutcome FrameEditor::placeFrame(const FrameRect& r, transform::GridSnap snap, EditKind kind) {
  if (!m_hasImage || r.width < 1 || r.height < 1) return {};
  const FrameRect before = frame();
  // Edges in framable coordinates, inside the framable image.
  const Wide left = std::clamp<Wide>(Wide{r.x} - m_phaseX, 0, m_nImageWidth - 1);
  const Wide top = std::clamp<Wide>(Wide{r.y} - m_phaseY, 0, m_nImageHeight - 1);
  Wide right = std::clamp<Wide>(Wide{r.x} + r.width - 1 - m_phaseX, left, m_nImageWidth - 1);
  Wide bottom = std::clamp<Wide>(Wide{r.y} + r.height - 1 - m_phaseY, top, m_nImageHeight - 1);
  if (m_farOnGridX) right = std::min<Wide>(snapToBlockEnd(right, m_nBlockWidth), m_nImageWidth - 1);
  if (m_farOnGridY) bottom = std::min<Wide>(snapToBlockEnd(bottom, m_nBlockHeight), m_nImageHeight - 1);
  m_nMarginLeft = static_cast<int>(transform::snapFrameStart(left, right, m_nImageWidth, m_nBlockWidth, snap));
  m_nMarginTop = static_cast<int>(transform::snapFrameStart(top, bottom, m_nImageHeight, m_nBlockHeight, snap));
  m_nMarginRight = static_cast<int>(m_nImageWidth - 1 - right);
  m_nMarginBottom = static_cast<int>(m_nImageHeight - 1 - bottom);
  EditOutcome out;
  out.frameTextChanged = out.repaint = !(frame() == before);
  out.edit = finishedEdit(kind, before);
  return out;
}

EditOutcome FrameEditor::restoreFrame(const FrameRect& r) {
  EditOutcome out = placeFrame(r);
  out.edit.reset(); // putting a step back is no step of its own
  return out;
}

EditOutcome FrameEditor::carryFrame(const FrameRect& r, bool endpointSnap) {
  if (!m_hasImage) return {};
  // The part of r on this image; nothing of it: the whole image.
  const Wide left = std::max<Wide>(r.x, 0), top = std::max<Wide>(r.y, 0);
  const Wide right = std::min<Wide>(Wide{r.x} + r.width, imageWidth());
  const Wide bottom = std::min<Wide>(Wide{r.y} + r.height, imageHeight());
  const bool empty = r.width < 1 || r.height < 1 || right <= left || bottom <= top;
  const FrameRect clipped = empty ? FrameRect{0, 0, imageWidth(), imageHeight()}
                                  : FrameRect{static_cast<int>(left), static_cast<int>(top),
                                              static_cast<int>(right - left), static_cast<int>(bottom - top)};
  EditOutcome out = placeFrame(clipped, m_snap);
  // A frame that had the kept ratio exactly and lost it here (clipped, or on another grid) is fitted again.
  auto exact = [this](const FrameRect& g) {
    return Wide{g.width} * m_ratio->height == Wide{g.height} * m_ratio->width;
  };
  if (m_ratio && !empty && exact(r) && !exact(frame())) applyRatio(endpointSnap);
  out.edit.reset(); // a new photo starts its own history
  out.frameTextChanged = out.repaint = true;
  return out;
}

EditOutcome FrameEditor::applyRatio(bool endpointSnap) {
  if (!m_hasImage || !m_ratio) return {};
  const FrameRect before = frame();
  const AxisSnap snap = snapFor(endpointSnap);
  RatioFit fit;
  fit.imageWidth = m_nImageWidth;
  fit.imageHeight = m_nImageHeight;
  fit.blockWidth = m_nBlockWidth;
  fit.blockHeight = m_nBlockHeight;
  fit.endpointSnap = snap.across || snap.down;
  fit.ratio = *m_ratio;
  const FrameRect f = fitFrameToRatio(fit, framableFrame());
  m_nMarginLeft = f.x;
  m_nMarginTop = f.y;
  m_nMarginRight = m_nImageWidth - f.x - f.width;
  m_nMarginBottom = m_nImageHeight - f.y - f.height;
  EditOutcome out;
  out.frameTextChanged = true; // the text names the ratio even where the frame stayed
  out.repaint = !(frame() == before);
  out.edit = finishedEdit(EditKind::FrameRatio, before);
  return out;
}

// Stores a frame placed from the keyboard by its edges (framable
// coordinates); asks for the frame text and a repaint when it changed.
EditOutcome FrameEditor::placeKeyed(int left, int top, int right, int bottom) {
  const FrameRect before = framableFrame();
  m_nMarginLeft = left;
  m_nMarginTop = top;
  m_nMarginRight = m_nImageWidth - right - 1;
  m_nMarginBottom = m_nImageHeight - bottom - 1;
  EditOutcome out;
  out.frameTextChanged = out.repaint = !(framableFrame() == before);
  if (m_nDragState != DragIdle) { // the pointer was over an edge: hovering resumes with the next move
    m_nDragState = DragIdle;
    out.cursor = FrameCursor::Arrow;
  }
  return out;
}

} // namespace gui
