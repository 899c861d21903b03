// The frame of one image view and the mouse handling that edits it. The left
// and top edges lie on the block grid; the right and bottom edges snap to a
// block's last pixel while Endpoint Snap is on. Positions are worked out in
// 64 bits, so no int the view hands in can overflow them; what is stored
// always lies inside the image.
#include "gui/frame_editor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace gui {

namespace {

using Wide = int64_t; // holds any sum or difference of two ints

constexpr int kFrameTextSize = 64; // room for " WxH+X+Y" with four ints

// A block's first pixel (truncating division: -5 snaps to 0, -20 to -16 for b = 16).
Wide snapDown(Wide v, int b) { return v - v % b; }
// The last pixel of the block that holds v.
Wide snapToBlockEnd(Wide v, int b) { return v + b - v % b - 1; }

// The edges a hover or drag state stands for, and its cursor.
struct EdgeState {
  DragState state; // the state
  bool left, top;  // edges it moves
  bool right, bottom;
  FrameCursor cursor; // cursor shown while on or dragging it
};

// In hover order: corners before edges, the first match wins.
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

// Places an extent of `length` (1..size) starting at `start`; when it would
// leave the image it is pushed back to the last block-aligned start that fits.
// Returns the far margin and updates start.
int placeExtent(int& start, int length, int size, int block) {
  Wide farMargin = Wide{size} - length - start;
  if (farMargin < 0) {
    farMargin = (size - length) % block;
    start = static_cast<int>(size - length - farMargin);
  }
  return static_cast<int>(farMargin);
}

} // namespace

void FrameEditor::setImage(int width, int height, int blockWidth, int blockHeight) {
  if (width < 1 || height < 1) {
    clearImage();
    return;
  }
  m_nImageWidth = width;
  m_nImageHeight = height;
  m_nBlockWidth = std::max(blockWidth, 1); // a grid step is at least one pixel; never divide by 0
  m_nBlockHeight = std::max(blockHeight, 1);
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

FrameRect FrameEditor::frame() const {
  if (!m_hasImage) return {};
  return {m_nMarginLeft, m_nMarginTop, m_nImageWidth - m_nMarginRight - m_nMarginLeft,
          m_nImageHeight - m_nMarginBottom - m_nMarginTop};
}

std::string FrameEditor::frameText() const {
  FrameRect f = frame();
  char text[kFrameTextSize];
  std::snprintf(text, sizeof text, " %dx%d+%d+%d", f.width, f.height, f.x, f.y);
  return text;
}

bool FrameEditor::wholeImage() const {
  return m_nMarginLeft == 0 && m_nMarginTop == 0 && m_nMarginRight == 0 && m_nMarginBottom == 0;
}

EditOutcome FrameEditor::leftButtonDown(ImagePoint p) {
  m_bButtonDown = true;
  if (m_hasImage && m_nDragState == DragIdle) {
    m_ptDown = p;
    m_nDragState = DragPressed;
  }
  return {};
}

EditOutcome FrameEditor::leftButtonUp() {
  EditOutcome out;
  if (m_nDragState == DragNewFrame || m_nDragState == DragMoving) {
    out.dragRectangle = DragRectangle::Hide;
    out.repaint = true;
  }
  m_nDragState = DragIdle;
  m_bButtonDown = false;
  return out;
}

void FrameEditor::moveFrame() {
  if (m_hasImage) m_nDragState = DragMovePending;
}

EditOutcome FrameEditor::mouseMove(ImagePoint p, bool leftButton, bool endpointSnap, int tolerance) {
  if (!m_hasImage) return {};
  if (m_nDragState == DragMovePending || m_nDragState == DragMoving) return moveTo(p);
  if (!leftButton) return hover(p, tolerance);
  if (m_nDragState == DragPressed) return startNewFrame(p, endpointSnap);
  if (m_nDragState == DragNewFrame) return followNewFrame(p, endpointSnap);
  if (edgesOf(m_nDragState) != nullptr) return dragEdges(p, endpointSnap);
  return {};
}

// Centres the frame on p, block-aligned and inside the image.
EditOutcome FrameEditor::moveTo(ImagePoint p) {
  FrameRect f = frame();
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

// The first movement after a press: the frame starts at the block under the press.
EditOutcome FrameEditor::startNewFrame(ImagePoint p, bool endpointSnap) {
  if (p == m_ptDown) return {};
  m_nMarginLeft = snapOffsetDown(m_ptDown.x, m_nImageWidth, m_nBlockWidth);
  m_nMarginTop = snapOffsetDown(m_ptDown.y, m_nImageHeight, m_nBlockHeight);
  setFarCorner(p, endpointSnap);
  m_nDragState = DragNewFrame;
  EditOutcome out;
  out.dragRectangle = DragRectangle::Show;
  out.dragRect = frame();
  return out;
}

EditOutcome FrameEditor::followNewFrame(ImagePoint p, bool endpointSnap) {
  setFarCorner(p, endpointSnap);
  EditOutcome out;
  out.dragRectangle = DragRectangle::Show;
  out.dragRect = frame();
  out.frameTextChanged = true;
  return out;
}

// The right and bottom edges of a new frame follow p, never left of or above its start.
void FrameEditor::setFarCorner(ImagePoint p, bool endpointSnap) {
  Wide x = std::max<Wide>(p.x, m_nMarginLeft);
  Wide y = std::max<Wide>(p.y, m_nMarginTop);
  if (endpointSnap) {
    x = snapToBlockEnd(x, m_nBlockWidth);
    y = snapToBlockEnd(y, m_nBlockHeight);
  }
  m_nMarginRight = static_cast<int>(m_nImageWidth - std::min<Wide>(x, m_nImageWidth - 1) - 1);
  m_nMarginBottom = static_cast<int>(m_nImageHeight - std::min<Wide>(y, m_nImageHeight - 1) - 1);
}

// Drags the edges of the current state; the frame keeps at least one pixel.
EditOutcome FrameEditor::dragEdges(ImagePoint p, bool endpointSnap) {
  const EdgeState& e = *edgesOf(m_nDragState);
  EditOutcome out;
  out.cursor = e.cursor;
  Wide right = Wide{m_nImageWidth} - m_nMarginRight - 1;    // last column of the frame
  Wide bottom = Wide{m_nImageHeight} - m_nMarginBottom - 1; // last row of the frame
  int left = m_nMarginLeft, top = m_nMarginTop;
  int rightMargin = m_nMarginRight, bottomMargin = m_nMarginBottom;
  if (e.left) left = snapOffsetDown(std::min<Wide>(p.x, right), m_nImageWidth, m_nBlockWidth);
  if (e.top) top = snapOffsetDown(std::min<Wide>(p.y, bottom), m_nImageHeight, m_nBlockHeight);
  if (e.right) {
    Wide x = std::max<Wide>(p.x, m_nMarginLeft);
    if (endpointSnap) x = snapToBlockEnd(x, m_nBlockWidth);
    rightMargin = static_cast<int>(m_nImageWidth - std::min<Wide>(x, m_nImageWidth - 1) - 1);
  }
  if (e.bottom) {
    Wide y = std::max<Wide>(p.y, m_nMarginTop);
    if (endpointSnap) y = snapToBlockEnd(y, m_nBlockHeight);
    bottomMargin = static_cast<int>(m_nImageHeight - std::min<Wide>(y, m_nImageHeight - 1) - 1);
  }
  if (left == m_nMarginLeft && top == m_nMarginTop && rightMargin == m_nMarginRight && bottomMargin == m_nMarginBottom)
    return out;
  m_nMarginLeft = left;
  m_nMarginTop = top;
  m_nMarginRight = rightMargin;
  m_nMarginBottom = bottomMargin;
  out.frameTextChanged = true;
  out.repaint = true;
  return out;
}

// Finds the edge or corner under p; an edge counts along its whole line.
EditOutcome FrameEditor::hover(ImagePoint p, int tolerance) {
  Wide reach = std::max(tolerance, 0);
  auto near = [reach](Wide d) { return d >= -reach && d <= reach; };
  bool nearLeft = near(Wide{p.x} - m_nMarginLeft);
  bool nearTop = near(Wide{p.y} - m_nMarginTop);
  bool nearRight = near(Wide{p.x} - (Wide{m_nImageWidth} - m_nMarginRight - 1));
  bool nearBottom = near(Wide{p.y} - (Wide{m_nImageHeight} - m_nMarginBottom - 1));
  EditOutcome out;
  for (const EdgeState& e : kEdgeStates) {
    if ((e.left && !nearLeft) || (e.top && !nearTop) || (e.right && !nearRight) || (e.bottom && !nearBottom)) continue;
    m_nDragState = e.state;
    out.cursor = e.cursor;
    return out;
  }
  if (m_nDragState != DragIdle) {
    m_nDragState = DragIdle;
    out.cursor = FrameCursor::Arrow;
  }
  return out;
}

EditOutcome FrameEditor::defineFrame(DefineFrameValues& values) {
  if (!m_hasImage) return {};
  if (values.m_nDefineX >= 0 && values.m_nDefineX < m_nImageWidth) {
    values.m_nDefineX = static_cast<int>(snapDown(values.m_nDefineX, m_nBlockWidth));
    m_nMarginLeft = values.m_nDefineX;
  }
  if (values.m_nDefineY >= 0 && values.m_nDefineY < m_nImageHeight) {
    values.m_nDefineY = static_cast<int>(snapDown(values.m_nDefineY, m_nBlockHeight));
    m_nMarginTop = values.m_nDefineY;
  }
  values.m_nDefineWidth = std::clamp(values.m_nDefineWidth, 1, m_nImageWidth);
  values.m_nDefineHeight = std::clamp(values.m_nDefineHeight, 1, m_nImageHeight);
  m_nMarginRight = placeExtent(m_nMarginLeft, values.m_nDefineWidth, m_nImageWidth, m_nBlockWidth);
  m_nMarginBottom = placeExtent(m_nMarginTop, values.m_nDefineHeight, m_nImageHeight, m_nBlockHeight);
  EditOutcome out;
  out.frameTextChanged = true;
  out.repaint = true;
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

bool FrameEditor::keysAct() const {
  return m_hasImage && !m_bButtonDown && (m_nDragState == DragIdle || edgesOf(m_nDragState) != nullptr);
}

EditOutcome FrameEditor::nudge(int blocksAcross, int blocksDown) {
  if (!keysAct()) return {};
  const FrameRect f = frame();
  const int left = nudgedStart(f.x, blocksAcross, f.width, m_nImageWidth, m_nBlockWidth);
  const int top = nudgedStart(f.y, blocksDown, f.height, m_nImageHeight, m_nBlockHeight);
  return placeKeyed(left, top, left + f.width - 1, top + f.height - 1);
}

EditOutcome FrameEditor::growEdges(int blocksRight, int blocksDown) {
  if (!keysAct()) return {};
  const FrameRect f = frame();
  return placeKeyed(f.x, f.y, grownEdge(f.x + f.width - 1, blocksRight, f.x, m_nImageWidth, m_nBlockWidth),
                    grownEdge(f.y + f.height - 1, blocksDown, f.y, m_nImageHeight, m_nBlockHeight));
}

// Stores a frame placed from the keyboard by its edges; asks for the frame
// text and a repaint when it changed.
EditOutcome FrameEditor::placeKeyed(int left, int top, int right, int bottom) {
  const FrameRect before = frame();
  m_nMarginLeft = left;
  m_nMarginTop = top;
  m_nMarginRight = m_nImageWidth - right - 1;
  m_nMarginBottom = m_nImageHeight - bottom - 1;
  EditOutcome out;
  out.frameTextChanged = out.repaint = !(frame() == before);
  if (m_nDragState != DragIdle) { // the pointer was over an edge: hovering resumes with the next move
    m_nDragState = DragIdle;
    out.cursor = FrameCursor::Arrow;
  }
  return out;
}

} // namespace gui
