// SPDX-License-Identifier: MIT
// The frame of one image view and the mouse handling that edits it. The left
// and top edges lie on the block grid; the right and bottom edges snap to a
// block's last pixel while Endpoint Snap is on, or always on an axis whose
// far edge must end on the grid. The work is done in framable coordinates:
// image pixels less the phase of each axis, where the grid starts at 0.
// Positions are worked out in 64 bits, so no int the view hands in can
// overflow them; what is stored always lies inside the image. Placing a
// frame from values (Define Frame, keys, ratio) is in frame_placing.cpp.
#include "gui/frame_editor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "gui/frame_grid.h"
#include "gui/frame_ratio.h"

namespace gui {

using namespace frame_grid;

namespace {

constexpr int kFrameTextSize = 64; // room for " WxH+X+Y" with four ints

// The edges a hover or drag state stands for, and its cursor.
struct EdgeState {
  DragState state; // the state
  bool left, top;  // edges it moves
  bool right, bottom;
  FrameCursor cursor; // cursor shown while on or dragging it
};

// The corners, then the edges.
constexpr EdgeState kEdgeStates[] = {
    {DragTopLeft, true, true, false, false, FrameCursor::SizeFallingDiagonal},
    {DragTopRight, false, true, true, false, FrameCursor::SizeRisingDiagonal},
    {DragBottomRight, false, false, true, true, FrameCursor::SizeFallingDiagonal},
    {DragBottomLeft, true, false, false, true, FrameCursor::SizeRisingDiagonal},
    {DragLeft, true, false, false, false, FrameCursor::SizeHorizontal},
    {DragTop, false, true, false, false, FrameCursor::SizeVertical},
    {DragRight, false, false, true, false, FrameCursor::SizeHorizontal},
    {DragBottom, false, false, false, true, FrameCursor::SizeVertical},
};

const EdgeState* edgesOf(DragState state) {
  for (const EdgeState& e : kEdgeStates)
    if (e.state == state) return &e;
  return nullptr;
}

// A left or top edge at v: kept inside 0..size-1, then snapped down to the block grid.
int snapOffsetDown(Wide v, Wide size, int block) {
  return static_cast<int>(snapDown(std::clamp<Wide>(v, 0, size - 1), block));
}

} // namespace

const char* editName(EditKind kind) {
  switch (kind) {
    case EditKind::NewFrame: return "New Frame";
    case EditKind::MoveFrame: return "Move Frame";
    case EditKind::ResizeFrame: return "Resize Frame";
    case EditKind::DefineFrame: return "Define Frame";
    case EditKind::FrameRatio: return "Frame Ratio";
    case EditKind::TrimBorders: return "Trim Borders";
    case EditKind::RotateLeft: return "Rotate Left";
    case EditKind::RotateRight: return "Rotate Right";
    case EditKind::Rotate180: return "Rotate 180";
    case EditKind::FlipHorizontal: return "Flip Horizontal";
    case EditKind::FlipVertical: return "Flip Vertical";
    case EditKind::ResetOrientation: return "Reset Orientation";
    case EditKind::RedactFrame: return "Redact Frame";
    case EditKind::RemoveRedaction: return "Remove Redaction";
    case EditKind::RemoveRedactions: return "Remove All Redactions";
  }
  return "";
}

void FrameEditor::setImage(int width, int height, int blockWidth, int blockHeight) {
  setImage(width, height, GridAxis{blockWidth, 0, false}, GridAxis{blockHeight, 0, false});
}

void FrameEditor::setImage(int width, int height, const GridAxis& across, const GridAxis& down) {
  if (width < 1 || height < 1) {
    clearImage();
    return;
  }
  m_nBlockWidth = std::max(across.block, 1); // a grid step is at least one pixel; never divide by 0
  m_nBlockHeight = std::max(down.block, 1);
  // A phase that would leave nothing to frame (an image narrower than a block) is dropped.
  m_phaseX = across.phase > 0 && across.phase < std::min(width, m_nBlockWidth) ? across.phase : 0;
  m_phaseY = down.phase > 0 && down.phase < std::min(height, m_nBlockHeight) ? down.phase : 0;
  m_farOnGridX = across.farOnGrid;
  m_farOnGridY = down.farOnGrid;
  m_nImageWidth = width - m_phaseX;
  m_nImageHeight = height - m_phaseY;
  m_hasImage = true;
  resolvePresets();
}

void FrameEditor::clearImage() {
  m_hasImage = false;
  m_nDragState = DragIdle;
}

void FrameEditor::applyPreset(int defineWidth, int defineHeight) {
  m_nMarginLeft = 0;
  m_nMarginTop = 0;
  m_nMarginRight = -std::max(defineWidth, 1);
  m_nMarginBottom = -std::max(defineHeight, 1);
  resolvePresets();
}

void FrameEditor::resolvePresets() {
  if (!m_hasImage) return;
  if (m_nMarginRight < 0) m_nMarginRight = std::max(m_nImageWidth + m_nMarginRight, 0);
  if (m_nMarginBottom < 0) m_nMarginBottom = std::max(m_nImageHeight + m_nMarginBottom, 0);
  keepInside();
}

// A frame kept from another image (a paste) that no longer fits: its left
// and top edges move to the last block inside, and it reaches the image's
// right or bottom edge where it would be empty. A frame that fits stays.
void FrameEditor::keepInside() {
  m_nMarginLeft = snapOffsetDown(m_nMarginLeft, m_nImageWidth, m_nBlockWidth);
  m_nMarginTop = snapOffsetDown(m_nMarginTop, m_nImageHeight, m_nBlockHeight);
  if (m_nMarginRight < 0 || Wide{m_nImageWidth} - m_nMarginRight - m_nMarginLeft < 1) m_nMarginRight = 0;
  if (m_nMarginBottom < 0 || Wide{m_nImageHeight} - m_nMarginBottom - m_nMarginTop < 1) m_nMarginBottom = 0;
}

FrameRect FrameEditor::framableFrame() const {
  if (!m_hasImage) return {};
  return {m_nMarginLeft, m_nMarginTop, m_nImageWidth - m_nMarginRight - m_nMarginLeft,
          m_nImageHeight - m_nMarginBottom - m_nMarginTop};
}

FrameRect FrameEditor::frame() const {
  FrameRect f = framableFrame();
  if (m_hasImage) {
    f.x += m_phaseX;
    f.y += m_phaseY;
  }
  return f;
}

std::string FrameEditor::frameText() const {
  FrameRect f = frame();
  char text[kFrameTextSize];
  std::snprintf(text, sizeof text, " %dx%d+%d+%d", f.width, f.height, f.x, f.y);
  if (!m_ratio || !m_hasImage) return text;
  return text + (" " + achievedRatioText(f.width, f.height, m_ratio));
}

bool FrameEditor::wholeImage() const {
  return m_nMarginLeft == 0 && m_nMarginTop == 0 && m_nMarginRight == 0 && m_nMarginBottom == 0;
}

EditOutcome FrameEditor::leftButtonDown(ImagePoint p, int reach) {
  m_buttonDown = true;
  if (!m_hasImage) return {};
  if (m_nDragState == DragIdle || edgesOf(m_nDragState) != nullptr) {
    // What the press takes is found here, where it is: the hover before it may be stale.
    m_frameAtPress = frame();
    m_nDragState = grabAt(p, reach);
    if (m_nDragState == DragIdle) {
      m_ptDown = framable(p);
      m_nDragState = DragPressed;
    }
  } else if (m_nDragState == DragMovePending) {
    m_frameAtPress = frame();
  }
  return {};
}

EditOutcome FrameEditor::leftButtonUp() {
  EditOutcome out;
  if (m_nDragState == DragNewFrame || m_nDragState == DragMoving) {
    out.dragRectangle = DragRectangle::Hide;
    out.repaint = true;
  }
  if (m_nDragState == DragNewFrame) out.edit = finishedEdit(EditKind::NewFrame, m_frameAtPress);
  if (m_nDragState == DragMoving) out.edit = finishedEdit(EditKind::MoveFrame, m_frameAtPress);
  if (m_buttonDown && edgesOf(m_nDragState) != nullptr) out.edit = finishedEdit(EditKind::ResizeFrame, m_frameAtPress);
  m_nDragState = DragIdle;
  m_buttonDown = false;
  return out;
}

std::optional<FrameEdit> FrameEditor::finishedEdit(EditKind kind, const FrameRect& before, bool merges) const {
  const FrameRect after = frame();
  if (!m_hasImage || after == before) return std::nullopt;
  return FrameEdit{kind, before, after, merges};
}

void FrameEditor::moveFrame() {
  if (!m_hasImage) return;
  m_nDragState = DragMovePending;
  m_frameAtPress = frame(); // the move may end without a press: the next click ends it
}

EditOutcome FrameEditor::mouseMove(ImagePoint p, bool leftButton, bool endpointSnap, int reach) {
  if (!m_hasImage) return {};
  if (m_nDragState == DragMovePending || m_nDragState == DragMoving) return moveTo(framable(p));
  if (!leftButton) return hover(p, reach);
  p = framable(p);
  if (m_nDragState == DragPressed) return startNewFrame(p, snapFor(endpointSnap));
  if (m_nDragState == DragNewFrame) return followNewFrame(p, snapFor(endpointSnap));
  if (edgesOf(m_nDragState) != nullptr) return dragEdges(p, snapFor(endpointSnap));
  return {};
}

// Centres the frame on p, block-aligned and inside the image.
EditOutcome FrameEditor::moveTo(ImagePoint p) {
  FrameRect f = framableFrame();
  Wide left = std::max<Wide>(snapDown(Wide{p.x} - f.width / 2, m_nBlockWidth), 0);
  Wide top = std::max<Wide>(snapDown(Wide{p.y} - f.height / 2, m_nBlockHeight), 0);
  m_nMarginLeft = static_cast<int>(std::min<Wide>(left, m_nImageWidth));
  m_nMarginTop = static_cast<int>(std::min<Wide>(top, m_nImageHeight));
  m_nMarginRight = placeExtent(m_nMarginLeft, f.width, m_nImageWidth, m_nBlockWidth);
  m_nMarginBottom = placeExtent(m_nMarginTop, f.height, m_nImageHeight, m_nBlockHeight);

  EditOutcome out;
  out.dragRectangle = DragRectangle::Show;
  out.dragRect = frame();
  if (m_nDragState == DragMoving) out.frameTextChanged = true;
  m_nDragState = DragMoving;
  return out;
}

// The first movement after a press: the frame spans the press and the pointer.
EditOutcome FrameEditor::startNewFrame(ImagePoint p, AxisSnap snap) {
  if (p == m_ptDown) return {};
  setFarCorner(p, snap);
  m_nDragState = DragNewFrame;
  EditOutcome out;
  out.dragRectangle = DragRectangle::Show;
  out.dragRect = frame();
  return out;
}

EditOutcome FrameEditor::followNewFrame(ImagePoint p, AxisSnap snap) {
  setFarCorner(p, snap);
  EditOutcome out;
  out.dragRectangle = DragRectangle::Show;
  out.dragRect = frame();
  out.frameTextChanged = true;
  return out;
}

// The frame between the press and p, whichever way p lies from it: its left
// and top edges go to the grid (the first pixel's block), its right and
// bottom edges are the last pixel's (with snap, that block's end). With a
// ratio the edges on the pointer's side follow it.
void FrameEditor::setFarCorner(ImagePoint p, AxisSnap snap) {
  const Wide pressX = std::clamp<Wide>(m_ptDown.x, 0, m_nImageWidth - 1);
  const Wide pressY = std::clamp<Wide>(m_ptDown.y, 0, m_nImageHeight - 1);
  const Wide x = std::clamp<Wide>(p.x, 0, m_nImageWidth - 1), y = std::clamp<Wide>(p.y, 0, m_nImageHeight - 1);
  Wide right = std::max(x, pressX), bottom = std::max(y, pressY);
  if (snap.across) right = std::min<Wide>(snapToBlockEnd(right, m_nBlockWidth), m_nImageWidth - 1);
  if (snap.down) bottom = std::min<Wide>(snapToBlockEnd(bottom, m_nBlockHeight), m_nImageHeight - 1);
  m_nMarginLeft = snapStart(std::min(x, pressX), right, m_nImageWidth, m_nBlockWidth);
  m_nMarginTop = snapStart(std::min(y, pressY), bottom, m_nImageHeight, m_nBlockHeight);
  m_nMarginRight = static_cast<int>(m_nImageWidth - 1 - right);
  m_nMarginBottom = static_cast<int>(m_nImageHeight - 1 - bottom);
  const bool leftward = x < pressX, upward = y < pressY;
  keepRatio(leftward, upward, !leftward, !upward, snap);
}

// Drags the edges of the current state; the frame keeps at least one pixel.
EditOutcome FrameEditor::dragEdges(ImagePoint p, AxisSnap snap) {
  const EdgeState& e = *edgesOf(m_nDragState);
  EditOutcome out;
  out.cursor = e.cursor;
  Wide right = Wide{m_nImageWidth} - m_nMarginRight - 1;    // last column of the frame
  Wide bottom = Wide{m_nImageHeight} - m_nMarginBottom - 1; // last row of the frame
  int left = m_nMarginLeft, top = m_nMarginTop;
  int rightMargin = m_nMarginRight, bottomMargin = m_nMarginBottom;
  if (e.left) left = snapStart(std::min<Wide>(p.x, right), right, m_nImageWidth, m_nBlockWidth);
  if (e.top) top = snapStart(std::min<Wide>(p.y, bottom), bottom, m_nImageHeight, m_nBlockHeight);
  if (e.right) {
    Wide x = std::max<Wide>(p.x, m_nMarginLeft);
    if (snap.across) x = snapToBlockEnd(x, m_nBlockWidth);
    rightMargin = static_cast<int>(m_nImageWidth - std::min<Wide>(x, m_nImageWidth - 1) - 1);
  }
  if (e.bottom) {
    Wide y = std::max<Wide>(p.y, m_nMarginTop);
    if (snap.down) y = snapToBlockEnd(y, m_nBlockHeight);
    bottomMargin = static_cast<int>(m_nImageHeight - std::min<Wide>(y, m_nImageHeight - 1) - 1);
  }
  const FrameRect before = framableFrame();
  m_nMarginLeft = left;
  m_nMarginTop = top;
  m_nMarginRight = rightMargin;
  m_nMarginBottom = bottomMargin;
  keepRatio(e.left, e.top, e.right, e.bottom, snap);
  if (framableFrame() == before) return out;
  out.frameTextChanged = true;
  out.repaint = true;
  return out;
}

DragState FrameEditor::grabAt(ImagePoint p, int reach) const {
  if (!m_hasImage || wholeImage()) return DragIdle;
  const Wide r = std::max(reach, 0);
  const FrameRect f = framableFrame();
  const Wide x = Wide{p.x} - m_phaseX, y = Wide{p.y} - m_phaseY;
  const Wide left = f.x, top = f.y, right = Wide{f.x} + f.width - 1, bottom = Wide{f.y} + f.height - 1;
  // How far p is from each edge's line; an edge counts only along its own
  // length (and the reach beyond its ends), so a press level with an edge
  // but away from the frame draws a new frame.
  const bool alongX = x >= left - r && x <= right + r, alongY = y >= top - r && y <= bottom + r;
  const Wide far = r + 1; // a distance out of reach
  const Wide dLeft = alongY ? std::abs(x - left) : far, dRight = alongY ? std::abs(x - right) : far;
  const Wide dTop = alongX ? std::abs(y - top) : far, dBottom = alongX ? std::abs(y - bottom) : far;
  // Where opposite edges both lie in reach (a narrow frame), the nearer one takes the press.
  const bool nearLeft = dLeft <= r && dLeft <= dRight, nearRight = dRight <= r && dRight < dLeft;
  const bool nearTop = dTop <= r && dTop <= dBottom, nearBottom = dBottom <= r && dBottom < dTop;
  // Two edges in reach make their corner, one makes itself.
  for (const EdgeState& e : kEdgeStates)
    if (e.left == nearLeft && e.top == nearTop && e.right == nearRight && e.bottom == nearBottom) return e.state;
  return DragIdle;
}

// Shows what a press at p would take.
EditOutcome FrameEditor::hover(ImagePoint p, int reach) {
  EditOutcome out;
  const DragState state = grabAt(p, reach);
  if (const EdgeState* e = edgesOf(state)) {
    out.cursor = e->cursor;
    m_nDragState = state;
    return out;
  }
  if (m_nDragState != DragIdle) {
    m_nDragState = DragIdle;
    out.cursor = FrameCursor::Arrow;
  }
  return out;
}

bool FrameEditor::keysAct() const {
  return m_hasImage && !m_buttonDown && (m_nDragState == DragIdle || edgesOf(m_nDragState) != nullptr);
}

} // namespace gui
