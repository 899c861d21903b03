// The image view: painting, frame editing with the mouse, clipboard, printing.
#include "gui/dib_view.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>

#include <cmath>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/define_frame_dialog.h"
#include "gui/dib_doc.h"
#include "platform/qt_bitmap.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_wait_cursor.h"

namespace {

// The background and grid colours drawn by paintBackground and paintGrid.
const QColor kBackground(128, 128, 128); // around the image
const QColor kGridColor(85, 85, 85);     // block grid lines
// For example, a 600-pixel-wide viewport scrolls 60 pixels per line.
constexpr int kLineStepDivisor = 10;     // a scroll line is a tenth of a page

// FrameCursor::Unchanged is filtered out by apply before this is called. Any value not listed maps
// to the arrow.
Qt::CursorShape cursorShape(gui::FrameCursor cursor) {
  switch (cursor) {
    case gui::FrameCursor::SizeHorizontal: return Qt::SizeHorCursor;
    case gui::FrameCursor::SizeVertical: return Qt::SizeVerCursor;
    case gui::FrameCursor::SizeFallingDiagonal: return Qt::SizeFDiagCursor;
    case gui::FrameCursor::SizeRisingDiagonal: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
  }
}

// The one-pixel outline of a viewport rectangle, as a region to repaint.
QRegion outline(const QRect& r) {
  if (r.isEmpty()) return {};
  // In Qt, right() is left() + width() - 1, so the four strips lie on the rectangle's own edge
  // pixels.
  return QRegion(r.left(), r.top(), r.width(), 1) + QRegion(r.left(), r.bottom(), r.width(), 1) +
         QRegion(r.left(), r.top(), 1, r.height()) + QRegion(r.right(), r.top(), 1, r.height());
}

} // namespace

CDibView::CDibView(CDibDoc* document) : m_pDocument(document) {
  setObjectName("dibView");
  document->addView(this);
  // Tracking sends moves with no button held to mouseMoveEvent, so the cursor can change over the
  // frame's edges.
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted: nothing to erase first
  setWindowTitle(document->GetTitle());
  const CQuiltkitApp* app = CQuiltkitApp::instance();
  // A frame preset from the Define Frame option is given to the editor now and resolved once the
  // image size is known.
  if (app->DefineFrame) m_editor.applyPreset(app->m_define.width, app->m_define.height);
  // Every bitmap change, from any view or a load, resizes the scroll range and repaints.
  connect(document, &CDibDoc::bitmapChanged, this, [this] {
    updateScrollSizes();
    viewport()->update();
  });
  updateScrollSizes();
}

CDibView::~CDibView() { m_pDocument->removeView(this); }

// This is called before each use because the document's bitmap can change under the view, through
// a paste in another view or a new load.
void CDibView::syncEditor() {
  if (m_pDocument->HasBitmap())
    m_editor.setImage(m_pDocument->m_nImageWidth, m_pDocument->m_nImageHeight, m_pDocument->m_nBlockWidth,
                      m_pDocument->m_nBlockHeight);
  else
    m_editor.clearImage();
}

// For example, a 1000×800 image in a 600×500 viewport gives ranges 0–400 and 0–300, page steps 600
// and 500, and line steps 60 and 50. When the image is smaller than the viewport, the range is 0.
void CDibView::updateScrollSizes() {
  const QSize image = m_pDocument->HasBitmap() ? QSize(m_pDocument->m_nImageWidth, m_pDocument->m_nImageHeight)
                                               : QSize(0, 0);
  const QSize page = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, image.width() - page.width()));
  verticalScrollBar()->setRange(0, std::max(0, image.height() - page.height()));
  horizontalScrollBar()->setPageStep(page.width());
  verticalScrollBar()->setPageStep(page.height());
  horizontalScrollBar()->setSingleStep(std::max(1, page.width() / kLineStepDivisor));
  verticalScrollBar()->setSingleStep(std::max(1, page.height() / kLineStepDivisor));
}

// floor, not truncation, so a position of -0.5 maps to pixel -1 rather than 0 before the scroll
// offset is added.
QPoint CDibView::imagePoint(QPointF position) const {
  return {int(std::floor(position.x())) + horizontalScrollBar()->value(),
          int(std::floor(position.y())) + verticalScrollBar()->value()};
}

// The integer counterpart of imagePoint: the rectangle is shifted by the scroll offset.
QRect CDibView::viewportRect(const QRect& imageRect) const {
  return imageRect.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void CDibView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollSizes();
}

// The whole viewport is repainted on each scroll, since paintEvent reads the scroll bar values
// itself.
void CDibView::scrollContentsBy(int, int) { viewport()->update(); }

void CDibView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  // The visible part of the image in image pixels: the scroll offset and the viewport size.
  const QRect visible(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                      viewport()->height());
  painter.translate(-visible.topLeft()); // image coordinates from here on
  if (!m_pDocument->HasBitmap()) {
    painter.fillRect(visible, kBackground);
    return;
  }
  syncEditor();
  paintBackground(painter, visible);
  paintBitmap(painter, visible);
  if (CQuiltkitApp::instance()->m_bBlockGrid) paintGrid(painter, visible);
  // Resolving and copying the frame here makes the last painted view's frame the one
  // OnSaveDocument crops.
  m_editor.resolvePresets();
  const gui::FrameRect frame = m_editor.frame();
  m_pDocument->m_nFrameX = frame.x;
  m_pDocument->m_nFrameY = frame.y;
  m_pDocument->m_nFrameWidth = frame.width;
  m_pDocument->m_nFrameHeight = frame.height;
  // A frame covering the whole image is not drawn.
  if (!m_editor.wholeImage()) paintFrame(painter);
  if (!m_dragRect.isEmpty()) {
    // The drag rectangle is drawn last, over the frame, inverting the pixels so it shows on any
    // colour.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination); // inverts what lies below
    painter.setPen(QPen(Qt::white, 0));
    // A stroked rectangle grows by the pen width, so shrinking by one keeps the outline inside
    // width × height pixels.
    painter.drawRect(m_dragRect.adjusted(0, 0, -1, -1));
  }
}

// The right strip stops at the image's bottom edge, so it does not overlap the bottom strip. For
// example, a 500×400 image seen at (0,0,800,600) fills x 500–799, y 0–399, then x 0–799, y
// 400–599.
void CDibView::paintBackground(QPainter& painter, const QRect& visible) const {
  const int w = m_pDocument->m_nImageWidth, h = m_pDocument->m_nImageHeight;
  const int right = visible.left() + visible.width(), bottom = visible.top() + visible.height();
  if (right > w) painter.fillRect(QRect(QPoint(w, visible.top()), QPoint(right - 1, std::min(bottom, h) - 1)),
                                  kBackground);
  if (bottom > h) painter.fillRect(QRect(QPoint(visible.left(), h), QPoint(right - 1, bottom - 1)), kBackground);
}

// Only the visible part of the image is copied out of the stored rows and drawn.
void CDibView::paintBitmap(QPainter& painter, const QRect& visible) const {
  const QRect shown = visible & QRect(0, 0, m_pDocument->m_nImageWidth, m_pDocument->m_nImageHeight);
  if (shown.isEmpty()) return;
  painter.drawImage(shown.topLeft(), platform::topDownRegion(m_pDocument->storedRows(), shown));
}

// Lines fall on multiples of the block size, starting at the first one at or after the visible
// left or top edge, and never at 0. For example, with bw 16 and left 40, the first line is at 48;
// with left 0, it is at 16. Lines stop at the image's edge.
void CDibView::paintGrid(QPainter& painter, const QRect& visible) const {
  const int bw = m_pDocument->m_nBlockWidth, bh = m_pDocument->m_nBlockHeight;
  const int right = std::min(visible.left() + visible.width(), m_pDocument->m_nImageWidth);
  const int bottom = std::min(visible.top() + visible.height(), m_pDocument->m_nImageHeight);
  painter.setPen(QPen(kGridColor, 0));
  for (int x = std::max(bw, (visible.left() + bw - 1) / bw * bw); x < right; x += bw)
    painter.drawLine(x, visible.top(), x, bottom - 1);
  for (int y = std::max(bh, (visible.top() + bh - 1) / bh * bh); y < bottom; y += bh)
    painter.drawLine(visible.left(), y, right - 1, y);
}

void CDibView::paintFrame(QPainter& painter) const {
  const gui::FrameRect f = m_editor.frame();
  QPen pen(Qt::black, 0, Qt::DotLine);
  painter.setPen(pen);
  // Filling the gaps keeps the dotted line visible on dark and light images alike.
  painter.setBackgroundMode(Qt::OpaqueMode); // the gaps between the dots are white
  painter.setBackground(Qt::white);
  painter.drawRect(f.x, f.y, f.width - 1, f.height - 1);
  // Transparent mode is set back so nothing drawn later with this painter gets a white background.
  painter.setBackgroundMode(Qt::TransparentMode);
}

void CDibView::OnActivateView() {
  if (!m_pDocument->HasBitmap()) return;
  syncEditor();
  // Activating a view resolves a pending preset, so the status bar shows its real frame.
  m_editor.resolvePresets();
  ShowFrameText();
}

void CDibView::ShowFrameText() {
  if (CMainFrame* frame = CQuiltkitApp::instance()->mainFrame())
    frame->setFramePaneText(QString::fromStdString(m_editor.frameText()));
}

void CDibView::apply(const gui::EditOutcome& outcome) {
  if (outcome.cursor != gui::FrameCursor::Unchanged) viewport()->setCursor(cursorShape(outcome.cursor));
  if (outcome.dragRectangle == gui::DragRectangle::Show) {
    const gui::FrameRect& r = outcome.dragRect;
    setDragRectangle(QRect(r.x, r.y, r.width, r.height));
  } else if (outcome.dragRectangle == gui::DragRectangle::Hide) {
    setDragRectangle(QRect());
  }
  if (outcome.frameTextChanged) ShowFrameText();
  // The repaint goes to every view of the document.
  if (outcome.repaint) m_pDocument->UpdateAllViews();
}

void CDibView::setDragRectangle(const QRect& imageRect) {
  // Only the old outline and the new outline are invalidated, not the whole viewport.
  viewport()->update(outline(viewportRect(m_dragRect)));
  m_dragRect = imageRect;
  viewport()->update(outline(viewportRect(m_dragRect)));
}

void CDibView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // The editor gets the current image size before the press point is given to it.
    syncEditor();
    const QPoint p = imagePoint(event->position());
    apply(m_editor.leftButtonDown(gui::ImagePoint{p.x(), p.y()}));
  } else if (event->button() == Qt::RightButton) {
    CMainFrame* frame = CQuiltkitApp::instance()->mainFrame();
    QMenu menu(this);
    menu.addAction(frame->action(ID_MOVE_FRAME));
    menu.addAction(frame->action(ID_DEFINE_FRAME));
    menu.addSeparator();
    menu.addAction(frame->action(ID_SAVE_FRAME));
    // Command states are refreshed so the menu shows which actions are enabled now.
    frame->updateCommands();
    menu.exec(event->globalPosition().toPoint());
  }
}

void CDibView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) apply(m_editor.leftButtonUp());
}

void CDibView::mouseMoveEvent(QMouseEvent* event) {
  syncEditor();
  const QPoint p = imagePoint(event->position());
  // Passes whether the left button is held and whether the endpoint-snap option is on.
  apply(m_editor.mouseMove(gui::ImagePoint{p.x(), p.y()}, (event->buttons() & Qt::LeftButton) != 0,
                           CQuiltkitApp::instance()->m_bEndpointSnap != 0));
}

void CDibView::OnMoveFrame() { m_editor.moveFrame(); }

void CDibView::OnDefineFrame() {
  CQuiltkitApp* app = CQuiltkitApp::instance();
  CDefineFrameDlg dialog(app->m_define, this);
  // Cancelling, or a document with no bitmap, leaves the frame as it is.
  if (dialog.exec() != QDialog::Accepted || !m_pDocument->HasBitmap()) return;
  syncEditor();
  apply(m_editor.defineFrame(app->m_define));
}

void CDibView::OnEditCopy() {
  if (!m_pDocument->HasBitmap()) return;
  platform::WaitCursor wait;
  QApplication::clipboard()->setMimeData(platform::bitmapMimeData(m_pDocument->m_hBitmap));
}

bool CDibView::CanPaste() { return platform::clipboardHasBitmap(QApplication::clipboard()->mimeData()); }

void CDibView::OnEditPaste() {
  platform::GlobalHandle bitmap;
  {
    platform::WaitCursor wait;
    bitmap = platform::clipboardBitmap(QApplication::clipboard()->mimeData());
  }
  if (bitmap == nullptr) return;
  // The document takes the handle. InitBitmapData may still drop a bitmap it cannot show, but the
  // document is marked modified either way.
  m_pDocument->ReplaceBitmap(bitmap);
  m_pDocument->InitBitmapData();
  m_pDocument->SetModifiedFlag();
  updateScrollSizes();
  m_pDocument->UpdateAllViews();
}

QRect CDibView::PrintRect(int width, int height, const QPaintDevice& device) {
  const int pageWidth = device.width();
  // The page width is kept, and the height follows the image's aspect ratio, corrected for unequal
  // DPI. It is computed in double to avoid int overflow. For example, a page width of 1000 with a
  // 400×300 image at 300×600 DPI gives a height of 1000·600·300/(300·400) = 1500.
  return {0, 0, pageWidth,
          int(double(pageWidth) * device.logicalDpiY() * height / (double(device.logicalDpiX()) * width))};
}

void CDibView::PrintBitmap(QPainter& painter, const QPaintDevice& device) const {
  if (!m_pDocument->HasBitmap()) return;
  const int w = m_pDocument->m_nImageWidth, h = m_pDocument->m_nImageHeight;
  const QRect target = PrintRect(w, h, device);
  painter.save();
  // Lossless: a PDF printer would otherwise compress the image with a JPEG writer.
  painter.setRenderHint(QPainter::LosslessImageRendering);
  // Without smoothing, each image pixel prints as a sharp block.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.translate(0, target.height()); // the stored rows run bottom-up
  // The negative y scale, after moving down by the target height, puts the first stored row at the
  // bottom of the target.
  painter.scale(double(target.width()) / w, -double(target.height()) / h);
  painter.drawImage(0, 0, m_pDocument->storedRows());
  painter.restore();
}

void CDibView::OnFilePrint() {
  QPrinter* printer = CQuiltkitApp::instance()->printer();
  QPrintDialog dialog(printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The painter ends the print job when it goes out of scope at the end of the function.
  QPainter painter(printer);
  PrintBitmap(painter, *printer);
}

void CDibView::OnFilePrintPreview() {
  QPrintPreviewDialog preview(CQuiltkitApp::instance()->printer(), this);
  // The preview may ask for pages more than once; each request paints with a new painter.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
    QPainter painter(printer);
    PrintBitmap(painter, *printer);
  });
  preview.exec();
}

void CDibView::closeEvent(QCloseEvent* event) {
  // The last view of a modified document asks whether to save it.
  if (m_pDocument->views().size() == 1 && !m_pDocument->SaveModified()) {
    // Saving failed or was cancelled, so the window stays open.
    event->ignore();
    return;
  }
  event->accept();
}
