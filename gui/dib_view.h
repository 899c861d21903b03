// The scrolling view of an image document: the bitmap with the grey
// background, the block grid and the dotted frame, at 1:1 or zoomed; frame
// editing with the mouse and keys; clipboard and printing.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>

#include "gui/frame_editor.h"
#include "gui/view_zoom.h"

class QPainter;
class QPaintDevice;
class CDibDoc;

class CDibView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit CDibView(CDibDoc* document);
  ~CDibView() override;

  CDibDoc* GetDocument() const { return m_pDocument; }
  // The frame geometry and mouse state of this view.
  const gui::FrameEditor& editor() const { return m_editor; }

  // The view became the active one: resolve a pending preset and show the frame and zoom.
  void OnActivateView();
  // Shows the frame text in the status bar's frame pane.
  void ShowFrameText();

  // Commands.
  void OnEditCopy();
  void OnEditPaste();
  void OnFilePrint();
  void OnFilePrintPreview();
  void OnMoveFrame();
  void OnDefineFrame();
  void OnZoomIn();
  void OnZoomOut();
  void OnZoomActual();
  void OnZoomFit();
  // Whether the clipboard holds an image that paste can take.
  static bool CanPaste();

  // The zoom (screen pixels per image pixel) and its change, keeping the
  // image point under viewport position `anchor` where it is.
  double zoom() const { return m_zoom; }
  void setZoom(double zoom, QPointF anchor);
  // Whether the whole image fits the viewport at 1:1.
  bool imageFits() const;

  // Draws the bitmap for printing: scaled to the device's width, no grid, no frame.
  void PrintBitmap(QPainter& painter, const QPaintDevice& device) const;
  // Where printing puts a width x height image on a device: its whole width,
  // the height in proportion, both in the device's pixels.
  static QRect PrintRect(int width, int height, const QPaintDevice& device);

  // The transform between viewport and image pixels as the view stands.
  gui::ViewTransform transform() const;
  // Image pixel under a viewport position.
  QPoint imagePoint(QPointF viewportPosition) const;
  // Viewport rectangle covering an image rectangle.
  QRect viewportRect(const QRect& imageRect) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void updateScrollSizes();
  // Gives the editor the document's image size and block grid (or none).
  void syncEditor();
  // Applies what the editor asks for after an event.
  void apply(const gui::EditOutcome& outcome);
  void setDragRectangle(const QRect& imageRect);
  void showZoomText() const;
  void paintBitmap(QPainter& painter, const gui::ViewTransform& t) const;
  void paintGrid(QPainter& painter, const gui::ViewTransform& t) const;
  void paintOutline(QPainter& painter, const QRect& imageRect) const;
  // The whole image at the current zoom, when it is below 1:1.
  const QImage& scaledImage() const;

  CDibDoc* m_pDocument;      // the document shown
  gui::FrameEditor m_editor; // margins, drag state and press point of this view
  QRect m_dragRect;          // drag rectangle in image pixels; empty when none is shown
  double m_zoom = 1.0;       // screen pixels per image pixel
  mutable QImage m_scaled;   // the image at m_scaledZoom, top-down (zooms below 1:1)
  mutable double m_scaledZoom = 0; // the zoom m_scaled was made for; 0 when there is none
};
