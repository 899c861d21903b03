// SPDX-License-Identifier: MIT
// The frame of one image view and the mouse handling that edits it, free of
// any window system: the view hands in mouse events in image pixel
// coordinates and draws what the returned outcome asks for.
#pragma once

#include <climits>
#include <optional>
#include <string>

#include "gui/define_frame.h"
#include "transform/image_geometry.h"

namespace gui {

// Mouse state of a view.
enum DragState : int {
  DragIdle = 0,          // nothing going on
  DragPressed = 1,       // left button pressed, new frame not yet started
  DragNewFrame = 2,      // dragging the far corner of a new frame
  DragLeft = 4,          // on / dragging the left edge
  DragTop = 5,           // on / dragging the top edge
  DragRight = 6,         // on / dragging the right edge
  DragBottom = 7,        // on / dragging the bottom edge
  DragTopLeft = 8,       // on / dragging the top-left corner
  DragTopRight = 9,      // on / dragging the top-right corner
  DragBottomRight = 10,  // on / dragging the bottom-right corner
  DragBottomLeft = 11,   // on / dragging the bottom-left corner
  DragMovePending = 100, // Move Frame chosen, waiting for the first movement
  DragMoving = 101,      // moving the frame with the mouse
};

// The picture's geometry, from the engine's vocabulary: mouse positions are
// image pixels (scroll and zoom already taken out).
using transform::FrameRect;
using transform::GridAxis;
using transform::ImagePoint;

// Endpoint Snap along each axis: the far edge snaps to a block's last pixel.
struct AxisSnap {
  bool across = false; // right edge
  bool down = false;   // bottom edge
};

// The mouse cursor a view shows.
enum class FrameCursor {
  Unchanged,           // keep the current cursor
  Arrow,               // the normal pointer
  SizeHorizontal,      // left or right edge
  SizeVertical,        // top or bottom edge
  SizeFallingDiagonal, // top-left or bottom-right corner
  SizeRisingDiagonal,  // top-right or bottom-left corner
};

// What to do with the inverting drag rectangle.
enum class DragRectangle {
  Keep, // leave it as it is (shown or not)
  Show, // show it at dragRect, erasing the previous one
  Hide, // erase it
};

// What a finished change of the frame (or of the picture's orientation)
// was, as the Edit menu names it: "Undo Move Frame".
enum class EditKind {
  NewFrame,         // a frame drawn with the mouse
  MoveFrame,        // moved with the mouse (Move Frame) or the arrow keys
  ResizeFrame,      // an edge or corner dragged, or the edges grown with Shift+arrows
  DefineFrame,      // typed into Define Frame
  FrameRatio,       // fitted to a newly chosen ratio
  TrimBorders,      // set to the picture inside its borders
  RotateLeft,       // the picture turned or mirrored (the frame carried along)
  RotateRight,      //
  Rotate180,        //
  FlipHorizontal,   //
  FlipVertical,     //
  ResetOrientation, //
  RedactFrame,      // the frame added to the picture's redactions
  RemoveRedaction,  // one redaction taken out of the list
  RemoveRedactions, // every redaction taken out (Remove All)
};

// The name of a kind of change ("Move Frame").
const char* editName(EditKind kind);

// A change of the frame the editor finished: what it did, the frame before
// and after (image pixels).
struct FrameEdit {
  EditKind kind = EditKind::MoveFrame; // what was done
  FrameRect before{};                  // the frame before it
  FrameRect after{};                   // the frame it left
  bool merges = false;                 // a key step: joins the step before it of the same kind
};

// What an event asks the view to do.
struct EditOutcome {
  FrameCursor cursor = FrameCursor::Unchanged;       // cursor to set
  DragRectangle dragRectangle = DragRectangle::Keep; // drag rectangle change
  FrameRect dragRect{};                              // where to show it (image pixels)
  bool frameTextChanged = false;                     // show frameText() in the frame pane
  bool repaint = false;                              // repaint the views (the frame moved)
  std::optional<FrameEdit> edit;                     // a change finished with this event: one step to undo
};

// A width-to-height ratio W:H, both terms positive.
struct FrameRatio {
  int width = 0;  // W
  int height = 0; // H
  bool operator==(const FrameRatio&) const = default;
};

class FrameEditor {
 public:
  // The image the frame lives on and its block grid step (at least 1). The
  // margins stay, except that a frame which no longer fits is brought back
  // inside the image; a pending preset is resolved.
  void setImage(int width, int height, int blockWidth, int blockHeight);
  // The same for a shown image whose grid may start later and bind the far
  // edges too (an oriented image, see OrientedImage::gridAcross).
  void setImage(int width, int height, const GridAxis& across, const GridAxis& down);
  // The ratio new frames, drags, Define Frame and the keys keep (none: free).
  void setRatio(std::optional<FrameRatio> ratio) { m_ratio = ratio; }
  std::optional<FrameRatio> ratio() const { return m_ratio; }
  // Which way the left and top edges go to the grid (Outward: down, keeping
  // the pixel under the mouse; Inward: up, dropping a partial block).
  void setGridSnap(transform::GridSnap snap) { m_snap = snap; }
  // The document lost its bitmap: mouse and Define Frame change nothing until the next setImage.
  void clearImage();
  // The Define Frame preset of a new view: a frame of that size at the top-left
  // corner, pending until the image size is known.
  void applyPreset(int defineWidth, int defineHeight);
  // Resolves a pending preset against the image size (no-op without an image).
  void resolvePresets();

  FrameRect frame() const;       // the frame in image pixels (all zero without an image)
  std::string frameText() const; // " WxH+X+Y" with a leading blank, and " 4:3" after it while a ratio is kept
  bool wholeImage() const;       // the frame is the whole image (no outline is drawn)

  // reach: how far from an edge or corner, in image pixels, the mouse still
  // takes it (the view's grab zone); a press on none starts a new frame.
  EditOutcome leftButtonDown(ImagePoint p, int reach = 1);
  EditOutcome leftButtonUp();
  EditOutcome mouseMove(ImagePoint p, bool leftButton, bool endpointSnap, int reach = 1);
  // The edge or corner a press at p would take (DragIdle for none): one
  // within `reach` of p along the frame's own edges, the corners first; none
  // while the frame is the whole image, where every press draws a new frame.
  DragState grabAt(ImagePoint p, int reach) const;
  // "&Move Frame": the next movement centres the frame on the mouse.
  void moveFrame();
  // The Define Frame dialog ended with OK: places the frame and stores the
  // snapped offsets and the limited size back into the values.
  EditOutcome defineFrame(DefineFrameValues& values);
  // The values Define Frame opens with: the frame shown, or `last` (the
  // values last entered) when there is none and the whole image is framed.
  DefineFrameValues defineStart(const DefineFrameValues& last) const;
  // Places the frame over `r` (image pixels) as closely as the grid allows:
  // the left and top edges go to the grid the `snap` way (Outward cuts none
  // of r), far edges bound to the grid move outward, the whole stays inside
  // the image. For a frame carried over from another orientation, or the
  // content inside an image's borders.
  // The outcome's edit names the change `kind`.
  EditOutcome placeFrame(const FrameRect& r, transform::GridSnap snap = transform::GridSnap::Outward,
                         EditKind kind = EditKind::MoveFrame);
  // Puts back a frame this editor had (undo and redo): placed as placeFrame
  // places it, which leaves a frame of this image and grid as it was.
  EditOutcome restoreFrame(const FrameRect& r);
  // A frame carried over from another photo (Keep Frame): clipped to this
  // image and placed on its grid; the whole image when nothing of it is
  // left. A kept ratio the clipped frame lost is fitted again.
  EditOutcome carryFrame(const FrameRect& r, bool endpointSnap);
  // A ratio was chosen: the frame is fitted to it, about its centre (see
  // fitFrameToRatio); nothing without a ratio.
  EditOutcome applyRatio(bool endpointSnap);

  // Keyboard: moves the frame by whole blocks (its size kept), inside the
  // image and on the grid; nothing while a mouse button is down or Move
  // Frame waits. A hover over an edge ends (it resumes with the next move).
  EditOutcome nudge(int blocksAcross, int blocksDown);
  // Keyboard: moves the right and bottom edges to the end of the next block
  // (positive counts) or of the previous one (negative), inside the image;
  // the frame keeps at least its first block. With a ratio kept the frame
  // follows it (block ends kept with Endpoint Snap), growing or shrinking
  // as the key says.
  EditOutcome growEdges(int blocksRight, int blocksDown, bool endpointSnap = false);

  // Margins from the framable part of the image (the image less the
  // partial blocks before the first grid lines) to the frame's edges.
  int marginLeft() const { return m_nMarginLeft; }
  int marginTop() const { return m_nMarginTop; }
  int marginRight() const { return m_nMarginRight; }
  int marginBottom() const { return m_nMarginBottom; }
  int imageWidth() const { return m_nImageWidth + m_phaseX; }
  int imageHeight() const { return m_nImageHeight + m_phaseY; }
  int blockWidth() const { return m_nBlockWidth; }
  int blockHeight() const { return m_nBlockHeight; }
  bool hasImage() const { return m_hasImage; }
  DragState dragState() const { return m_nDragState; }
  ImagePoint pressPoint() const { return {m_ptDown.x + m_phaseX, m_ptDown.y + m_phaseY}; }

 private:
  // The handlers below take points and give frames in framable coordinates
  // (the image pixel less the phase of each axis).
  ImagePoint framable(ImagePoint p) const { return {p.x - m_phaseX, p.y - m_phaseY}; }
  FrameRect framableFrame() const;
  // Endpoint Snap as it acts on each axis: forced where the far edge must end on the grid.
  AxisSnap snapFor(bool endpointSnap) const { return {endpointSnap || m_farOnGridX, endpointSnap || m_farOnGridY}; }
  EditOutcome moveTo(ImagePoint p);
  EditOutcome startNewFrame(ImagePoint p, AxisSnap snap);
  EditOutcome followNewFrame(ImagePoint p, AxisSnap snap);
  EditOutcome dragEdges(ImagePoint p, AxisSnap snap);
  EditOutcome hover(ImagePoint p, int reach);
  // The edit a finished gesture made, when it changed the frame.
  std::optional<FrameEdit> finishedEdit(EditKind kind, const FrameRect& before, bool merges = false) const;
  void setFarCorner(ImagePoint p, AxisSnap snap);
  // Whether the keys may move the frame now: no button down and no Move
  // Frame waiting (merely hovering over an edge does not count).
  bool keysAct() const;
  EditOutcome placeKeyed(int left, int top, int right, int bottom);
  void keepInside();
  // A left or top edge wanted at v (framable coordinates), the frame's last pixel at `last`.
  int snapStart(int64_t v, int64_t last, int size, int block) const;
  // Fits the framable frame to the kept ratio, moving the edges given (no-op without a ratio).
  void keepRatio(bool left, bool top, bool right, bool bottom, AxisSnap snap, int lengthAtLeast = 1,
                 int lengthAtMost = INT_MAX);

  int m_nMarginLeft = 0;             // first grid line to frame left edge = frame x - phase
  int m_nMarginTop = 0;              // first grid line to frame top edge = frame y - phase
  int m_nMarginRight = 0;            // frame right edge to image right edge; negative: pending preset
  int m_nMarginBottom = 0;           // frame bottom edge to image bottom edge; negative: pending preset
  int m_nImageWidth = 0;             // framable width: W less the phase across, pixels
  int m_nImageHeight = 0;            // framable height: H less the phase down, pixels
  int m_nBlockWidth = 1;             // block grid step across
  int m_nBlockHeight = 1;            // block grid step down
  int m_phaseX = 0;                  // first grid line across (pixels before it are never framed)
  int m_phaseY = 0;                  // first grid line down
  bool m_farOnGridX = false;         // the right edge ends on a grid line
  bool m_farOnGridY = false;         // the bottom edge ends on a grid line
  bool m_hasImage = false;           // the document has a bitmap
  DragState m_nDragState = DragIdle; // mouse state
  ImagePoint m_ptDown{};             // where the press that started a new frame was (framable coordinates)
  FrameRect m_frameAtPress{};        // the frame when the press came (image pixels): the edit's "before"
  bool m_buttonDown = false;         // the left button is down: a press or a drag is going on
  std::optional<FrameRatio> m_ratio; // the width-to-height ratio frames keep; none: free
  transform::GridSnap m_snap = transform::GridSnap::Outward; // which way left and top edges go to the grid
};

} // namespace gui
