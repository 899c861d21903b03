// SPDX-License-Identifier: MIT
// The scrolling view of an image document: the bitmap with the grey
// background, the block grid and the dotted frame, at 1:1 or zoomed; frame
// editing with the mouse and keys; clipboard and printing.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>

#include <memory>
#include <optional>

#include "gui/frame_editor.h"
#include "gui/view_zoom.h"
#include "transform/orientation.h"

class QPainter;
class QPaintDevice;
class QPrinter;
class CDibDoc;

class CDibView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // A view of `document`, which it keeps alive with the document's other views.
  explicit CDibView(std::shared_ptr<CDibDoc> document);
  ~CDibView() override;

  CDibDoc* document() const { return m_document.get(); }
  // The document, for another view of it.
  const std::shared_ptr<CDibDoc>& sharedDocument() const { return m_document; }
  // The frame geometry and mouse state of this view.
  const gui::FrameEditor& editor() const { return m_editor; }

  // The view became the active one: resolve a pending preset and tell the
  // frame and the zoom.
  void activate();
  // Tells the frame text (frameTextChanged) for the status bar's frame pane.
  void ShowFrameText();
  // Places the frame over `frame` (image pixels as shown) as the grid allows:
  // a frame carried over from another orientation.
  void placeFrame(const transform::FrameRect& frame);
  // A frame ratio was chosen: the frame is fitted to it about its centre.
  void applyRatio();
  // Turns the document by `step` (every view carries its frame over), one
  // step to undo named `kind` with this view's frame.
  void turn(transform::Orientation step, gui::EditKind kind);
  // The document shows another photo: the frame `kept` carried over to it
  // (clipped, on its grid), or the frame a newly opened photo has.
  void showNewPhoto(const std::optional<transform::FrameRect>& kept);

  // Commands. Failures are shown with this view as their owner.
  void copy();
  void print(QPrinter* printer);
  void printPreview(QPrinter* printer);
  void moveFrame();
  void defineFrame();
  // "Trim Borders": the frame becomes the content inside the image's uniform
  // borders (left and top on the grid, outward unless Snap Frame Inward is
  // on; right and bottom exact), or the whole image when there is none
  // (false: then the program says "No uniform border found"). The search,
  // and the wait for a full-size image still loading, go on off the
  // interface thread behind a progress dialog; cancelled, the frame stays
  // and the result is true (nothing to say).
  bool trimBorders();
  // "Redact Frame": this view's frame joins the document's redactions (the
  // reason shown when it cannot).
  void redactFrame();
  void zoomIn();
  void zoomOut();
  void zoomActual();
  void zoomToFit();
  // Whether the clipboard holds an image that Paste can take.
  static bool canPaste();

  // The zoom (device pixels per image pixel: at 1.0 one image pixel is one
  // pixel of the screen, whatever the screen's pixel ratio) and its change,
  // keeping the image point under viewport position `anchor` where it is.
  double zoom() const { return m_zoom; }
  // The zoom at which the whole image fits a viewport of room (logical pixels).
  double fitZoomFor(QSize room) const;
  void setZoom(double zoom, QPointF anchor);
  // Whether the whole image fits the viewport at 1:1.
  bool imageFits() const;
  // The image's size in pixels (0 x 0 without a bitmap), and at the view's zoom.
  int imageWidth() const;
  int imageHeight() const;
  QSize contentSize() const;

  // Draws the bitmap for printing: scaled to the device's width, no grid, no frame.
  void printBitmap(QPainter& painter, const QPaintDevice& device) const;
  // Where printing puts a width x height image on a device: its whole width,
  // the height in proportion, both in the device's pixels.
  static QRect printRect(int width, int height, const QPaintDevice& device);

  // The transform between viewport (logical) and image pixels as the view stands.
  gui::ViewTransform transform() const;
  // Image pixel under a viewport position.
  QPoint imagePoint(QPointF viewportPosition) const;
  // Viewport rectangle covering an image rectangle.
  QRect viewportRect(const QRect& imageRect) const;

 signals:
  // The frame text (" WxH+X+Y") to show in the status bar.
  void frameTextChanged(const QString& text);
  // The zoom changed; `text` is what the zoom pane shows ("71%").
  void zoomChanged(const QString& text);
  // The document's orientation changed, or the view became active: `text` is the short name ("90°").
  void orientationChanged(const QString& text);
  // The right button was pressed at `globalPosition`: the program shows its context menu.
  void contextMenuRequested(const QPoint& globalPosition);
  // Define Frame was confirmed with new values, which later views start from.
  void defineValuesChanged(const gui::DefineFrameValues& values);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void updateScrollSizes();
  // Gives the editor the document's image size and block grid (or none).
  void syncEditor();
  // Waits, with this thread's events going on, for the document's full-size
  // bitmap; false when it failed or the user cancelled (`cancelled` set).
  bool awaitFullBitmap(bool* cancelled);
  // Applies what the editor asks for after an event.
  void apply(const gui::EditOutcome& outcome);
  void setDragRectangle(const QRect& imageRect);
  void showZoomText();
  void showOrientationText();
  // The document turned from `previous`: the frame goes to the same part of the picture.
  void carryFrameOver(transform::Orientation previous);
  // Puts back a frame this view had (undo and redo), as placeFrame places it.
  void restoreFrame(const transform::FrameRect& frame);
  // Hands the editor's frame to the document, which saves and adds that frame.
  void handFrameToDocument();
  void paintBitmap(QPainter& painter, const gui::ViewTransform& t) const;
  void paintGrid(QPainter& painter, const gui::ViewTransform& t) const;
  // Hatches the partial blocks before the first grid lines: never in a frame.
  void paintUnframable(QPainter& painter) const;
  // A damaged file's missing part, magenta hatched black: never taken for picture.
  void paintLost(QPainter& painter) const;
  // The redactions, flat grey as the saved frames will have them.
  void paintRedactions(QPainter& painter) const;
  void paintOutline(QPainter& painter, const QRect& imageRect) const;
  // The whole image at the current zoom, when it is below 1:1.
  const QImage& scaledImage() const;

  std::shared_ptr<CDibDoc> m_document; // the document shown, kept alive by its views
  gui::FrameEditor m_editor;           // margins, drag state and press point of this view
  QRect m_dragRect;                    // drag rectangle in image pixels; empty when none is shown
  double m_zoom = 1.0;                 // screen pixels per image pixel
  mutable QImage m_scaled;             // the image at m_scaledZoom, top-down (zooms below 1:1)
  mutable double m_scaledZoom = 0;     // the zoom m_scaled was made for; 0 when there is none
  int m_viewKey = -1;                  // the number this view's steps carry in the document's history
};
