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
  DragState state;    // the state
  bool left, top;     // edges it moves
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
  imageWidth_ = width;
  imageHeight_ = height;
  blockWidth_ = std::max(blockWidth, 1); // a grid step is at least one pixel; never divide by 0
  blockHeight_ = std::max(blockHeight, 1);
  hasImage_ = true;
  resolvePresets();
}

void FrameEditor::clearImage() {
  hasImage_ = false;
  dragState_ = DragIdle;
}

void FrameEditor::applyPreset(int defineWidth, int defineHeight) {
  marginLeft_ = 0;
  marginTop_ = 0;
  marginRight_ = -std::max(defineWidth, 1);
  marginBottom_ = -std::max(defineHeight, 1);
  resolvePresets();
}

void FrameEditor::resolvePresets() {
  if (!hasImage_) return;
  if (marginRight_ < 0) marginRight_ = std::max(imageWidth_ + marginRight_, 0);
  if (marginBottom_ < 0) marginBottom_ = std::max(imageHeight_ + marginBottom_, 0);
  keepInside();
}

// A frame kept from another image (a paste) that no longer fits: its left
// and top edges move to the last block inside, and it reaches the image's
// right or bottom edge where it would be empty. A frame that fits stays.
void FrameEditor::keepInside() {
  marginLeft_ = snapOffsetDown(marginLeft_, imageWidth_, blockWidth_);
  marginTop_ = snapOffsetDown(marginTop_, imageHeight_, blockHeight_);
  if (marginRight_ < 0 || Wide{imageWidth_} - marginRight_ - marginLeft_ < 1) marginRight_ = 0;
  if (marginBottom_ < 0 || Wide{imageHeight_} - marginBottom_ - marginTop_ < 1) marginBottom_ = 0;
}

FrameRect FrameEditor::frame() const {
  if (!hasImage_) return {};
  return {marginLeft_, marginTop_, imageWidth_ - marginRight_ - marginLeft_, imageHeight_ - marginBottom_ - marginTop_};
}

std::string FrameEditor::frameText() const {
  FrameRect f = frame();
  char text[kFrameTextSize];
  std::snprintf(text, sizeof text, " %dx%d+%d+%d", f.width, f.height, f.x, f.y);
  return text;
}

bool FrameEditor::wholeImage() const {
  return marginLeft_ == 0 && marginTop_ == 0 && marginRight_ == 0 && marginBottom_ == 0;
}

EditOutcome FrameEditor::leftButtonDown(ImagePoint p) {
  if (hasImage_ && dragState_ == DragIdle) {
    pressPoint_ = p;
    dragState_ = DragPressed;
  }
  return {};
}

EditOutcome FrameEditor::leftButtonUp() {
  EditOutcome out;
  if (dragState_ == DragNewFrame || dragState_ == DragMoving) {
    out.dragRectangle = DragRectangle::Hide;
    out.repaint = true;
  }
  dragState_ = DragIdle;
  return out;
}

void FrameEditor::moveFrame() {
  if (hasImage_) dragState_ = DragMovePending;
}

EditOutcome FrameEditor::mouseMove(ImagePoint p, bool leftButton, bool endpointSnap, int tolerance) {
  if (!hasImage_) return {};
  if (dragState_ == DragMovePending || dragState_ == DragMoving) return moveTo(p);
  if (!leftButton) return hover(p, tolerance);
  if (dragState_ == DragPressed) return startNewFrame(p, endpointSnap);
  if (dragState_ == DragNewFrame) return followNewFrame(p, endpointSnap);
  if (edgesOf(dragState_) != nullptr) return dragEdges(p, endpointSnap);
  return {};
}

// Centres the frame on p, block-aligned and inside the image.
EditOutcome FrameEditor::moveTo(ImagePoint p) {
  FrameRect f = frame();
  Wide left = std::max<Wide>(snapDown(Wide{p.x} - f.width / 2, blockWidth_), 0);
  Wide top = std::max<Wide>(snapDown(Wide{p.y} - f.height / 2, blockHeight_), 0);
  marginLeft_ = static_cast<int>(std::min<Wide>(left, imageWidth_));
  marginTop_ = static_cast<int>(std::min<Wide>(top, imageHeight_));
  marginRight_ = placeExtent(marginLeft_, f.width, imageWidth_, blockWidth_);
  marginBottom_ = placeExtent(marginTop_, f.height, imageHeight_, blockHeight_);

  EditOutcome out;
  out.dragRectangle = DragRectangle::Show;
  out.dragRect = frame();
  if (dragState_ == DragMoving) out.frameTextChanged = true;
  dragState_ = DragMoving;
  return out;
}

// The first movement after a press: the frame starts at the block under the press.
EditOutcome FrameEditor::startNewFrame(ImagePoint p, bool endpointSnap) {
  if (p == pressPoint_) return {};
  marginLeft_ = snapOffsetDown(pressPoint_.x, imageWidth_, blockWidth_);
  marginTop_ = snapOffsetDown(pressPoint_.y, imageHeight_, blockHeight_);
  setFarCorner(p, endpointSnap);
  dragState_ = DragNewFrame;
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
  Wide x = std::max<Wide>(p.x, marginLeft_);
  Wide y = std::max<Wide>(p.y, marginTop_);
  if (endpointSnap) {
    x = snapToBlockEnd(x, blockWidth_);
    y = snapToBlockEnd(y, blockHeight_);
  }
  marginRight_ = static_cast<int>(imageWidth_ - std::min<Wide>(x, imageWidth_ - 1) - 1);
  marginBottom_ = static_cast<int>(imageHeight_ - std::min<Wide>(y, imageHeight_ - 1) - 1);
}

// Drags the edges of the current state; the frame keeps at least one pixel.
EditOutcome FrameEditor::dragEdges(ImagePoint p, bool endpointSnap) {
  const EdgeState& e = *edgesOf(dragState_);
  EditOutcome out;
  out.cursor = e.cursor;
  Wide right = Wide{imageWidth_} - marginRight_ - 1;    // last column of the frame
  Wide bottom = Wide{imageHeight_} - marginBottom_ - 1; // last row of the frame
  int left = marginLeft_, top = marginTop_;
  int rightMargin = marginRight_, bottomMargin = marginBottom_;
  if (e.left) left = snapOffsetDown(std::min<Wide>(p.x, right), imageWidth_, blockWidth_);
  if (e.top) top = snapOffsetDown(std::min<Wide>(p.y, bottom), imageHeight_, blockHeight_);
  if (e.right) {
    Wide x = std::max<Wide>(p.x, marginLeft_);
    if (endpointSnap) x = snapToBlockEnd(x, blockWidth_);
    rightMargin = static_cast<int>(imageWidth_ - std::min<Wide>(x, imageWidth_ - 1) - 1);
  }
  if (e.bottom) {
    Wide y = std::max<Wide>(p.y, marginTop_);
    if (endpointSnap) y = snapToBlockEnd(y, blockHeight_);
    bottomMargin = static_cast<int>(imageHeight_ - std::min<Wide>(y, imageHeight_ - 1) - 1);
  }
  if (left == marginLeft_ && top == marginTop_ && rightMargin == marginRight_ && bottomMargin == marginBottom_)
    return out;
  marginLeft_ = left;
  marginTop_ = top;
  marginRight_ = rightMargin;
  marginBottom_ = bottomMargin;
  out.frameTextChanged = true;
  out.repaint = true;
  return out;
}

// Finds the edge or corner under p; an edge counts along its whole line.
EditOutcome FrameEditor::hover(ImagePoint p, int tolerance) {
  Wide reach = std::max(tolerance, 0);
  auto near = [reach](Wide d) { return d >= -reach && d <= reach; };
  bool nearLeft = near(Wide{p.x} - marginLeft_);
  bool nearTop = near(Wide{p.y} - marginTop_);
  bool nearRight = near(Wide{p.x} - (Wide{imageWidth_} - marginRight_ - 1));
  bool nearBottom = near(Wide{p.y} - (Wide{imageHeight_} - marginBottom_ - 1));
  EditOutcome out;
  for (const EdgeState& e : kEdgeStates) {
    if ((e.left && !nearLeft) || (e.top && !nearTop) || (e.right && !nearRight) || (e.bottom && !nearBottom)) continue;
    dragState_ = e.state;
    out.cursor = e.cursor;
    return out;
  }
  if (dragState_ != DragIdle) {
    dragState_ = DragIdle;
    out.cursor = FrameCursor::Arrow;
  }
  return out;
}

EditOutcome FrameEditor::defineFrame(DefineFrameValues& values) {
  if (!hasImage_) return {};
  if (values.x >= 0 && values.x < imageWidth_) {
    values.x = static_cast<int>(snapDown(values.x, blockWidth_));
    marginLeft_ = values.x;
  }
  if (values.y >= 0 && values.y < imageHeight_) {
    values.y = static_cast<int>(snapDown(values.y, blockHeight_));
    marginTop_ = values.y;
  }
  values.width = std::clamp(values.width, 1, imageWidth_);
  values.height = std::clamp(values.height, 1, imageHeight_);
  marginRight_ = placeExtent(marginLeft_, values.width, imageWidth_, blockWidth_);
  marginBottom_ = placeExtent(marginTop_, values.height, imageHeight_, blockHeight_);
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

EditOutcome FrameEditor::nudge(int blocksAcross, int blocksDown) {
  if (!hasImage_ || dragState_ != DragIdle) return {};
  const FrameRect f = frame();
  const int left = nudgedStart(f.x, blocksAcross, f.width, imageWidth_, blockWidth_);
  const int top = nudgedStart(f.y, blocksDown, f.height, imageHeight_, blockHeight_);
  return placeKeyed(left, top, left + f.width - 1, top + f.height - 1);
}

EditOutcome FrameEditor::growEdges(int blocksRight, int blocksDown) {
  if (!hasImage_ || dragState_ != DragIdle) return {};
  const FrameRect f = frame();
  return placeKeyed(f.x, f.y, grownEdge(f.x + f.width - 1, blocksRight, f.x, imageWidth_, blockWidth_),
                    grownEdge(f.y + f.height - 1, blocksDown, f.y, imageHeight_, blockHeight_));
}

// Stores a frame placed from the keyboard by its edges; asks for the frame
// text and a repaint when it changed.
EditOutcome FrameEditor::placeKeyed(int left, int top, int right, int bottom) {
  const FrameRect before = frame();
  marginLeft_ = left;
  marginTop_ = top;
  marginRight_ = imageWidth_ - right - 1;
  marginBottom_ = imageHeight_ - bottom - 1;
  EditOutcome out;
  out.frameTextChanged = out.repaint = !(frame() == before);
  return out;
}

} // namespace gui
