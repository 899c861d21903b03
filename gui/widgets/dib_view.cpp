// SPDX-License-Identifier: MIT
// The image view: scrolling and zoom, frame editing with the mouse and keys,
// the view's commands. Painting, the clipboard and printing have files of their own.
#include "gui/widgets/dib_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "gui/frame_ratio.h"
#include "gui/widgets/define_frame_dialog.h"
#include "gui/widgets/dib_doc.h"
#include "pixels/bitmap_borders.h"
#include "transform/orientation.h"

namespace {

constexpr int kLineStepDivisor = 10; // a scroll line is a tenth of a page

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
  return QRegion(r.left(), r.top(), r.width(), 1) + QRegion(r.left(), r.bottom(), r.width(), 1) +
         QRegion(r.left(), r.top(), 1, r.height()) + QRegion(r.right(), r.top(), 1, r.height());
}

} // namespace

CDibView::CDibView(CDibDoc* document) : m_pDocument(document) {
  setObjectName("dibView");
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted: nothing to erase first
  document->addView(this);                           // and titles the view
  const gui::DocumentOptions& options = document->options();
  if (options.DefineFrame) m_editor.applyPreset(options.m_define.m_nDefineWidth, options.m_define.m_nDefineHeight);
  connect(document, &CDibDoc::bitmapChanged, this, [this] {
    m_scaledZoom = 0;
    m_scaled = QImage();
    updateScrollSizes();
    viewport()->update();
  });
  connect(document, &CDibDoc::orientationChanged, this, &CDibView::showOrientationText);
  updateScrollSizes();
}

CDibView::~CDibView() { m_pDocument->removeView(this); }

void CDibView::syncEditor() {
  const gui::DocumentOptions& options = m_pDocument->options();
  m_editor.setRatio(gui::keptRatio(gui::ratioChoiceByKey(options.frameRatio), options.customRatio,
                                   m_pDocument->m_nImageWidth, m_pDocument->m_nImageHeight));
  m_editor.setGridSnap(options.snapInward ? transform::GridSnap::Inward : transform::GridSnap::Outward);
  if (m_pDocument->hasBitmap())
    m_editor.setImage(m_pDocument->m_nImageWidth, m_pDocument->m_nImageHeight, m_pDocument->gridAcross(),
                      m_pDocument->gridDown());
  else
    m_editor.clearImage();
}

gui::ViewTransform CDibView::transform() const {
  return {m_zoom / devicePixelRatioF(), horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CDibView::updateScrollSizes() {
  const gui::ViewTransform t = transform();
  const bool image = m_pDocument->hasBitmap();
  const QSize content(image ? t.screenLength(m_pDocument->m_nImageWidth) : 0,
                      image ? t.screenLength(m_pDocument->m_nImageHeight) : 0);
  // Content that fits the viewport without scroll bars needs none, even while they still show.
  const QSize room = maximumViewportSize();
  const bool fits = content.width() <= room.width() && content.height() <= room.height();
  const QSize page = fits ? room : viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, content.width() - page.width()));
  verticalScrollBar()->setRange(0, std::max(0, content.height() - page.height()));
  horizontalScrollBar()->setPageStep(page.width());
  verticalScrollBar()->setPageStep(page.height());
  horizontalScrollBar()->setSingleStep(std::max(1, page.width() / kLineStepDivisor));
  verticalScrollBar()->setSingleStep(std::max(1, page.height() / kLineStepDivisor));
}

QPoint CDibView::imagePoint(QPointF position) const {
  const transform::ImagePoint p = transform().imagePoint(position.x(), position.y());
  return {p.x, p.y};
}

QRect CDibView::viewportRect(const QRect& imageRect) const {
  if (imageRect.isEmpty()) return {};
  const gui::ViewTransform t = transform();
  return QRect(QPoint(t.firstScreenX(imageRect.left()), t.firstScreenY(imageRect.top())),
               QPoint(t.lastScreenX(imageRect.right()), t.lastScreenY(imageRect.bottom())));
}

void CDibView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollSizes();
}

void CDibView::scrollContentsBy(int, int) { viewport()->update(); }

void CDibView::activate() {
  showZoomText();
  showOrientationText();
  if (!m_pDocument->hasBitmap()) return;
  syncEditor(); // resolves a pending preset now that the image size is known
  handFrameToDocument();
  ShowFrameText();
}

void CDibView::placeFrame(const transform::FrameRect& frame) {
  syncEditor();
  const gui::EditOutcome outcome = m_editor.placeFrame(frame);
  if (outcome.frameTextChanged) ShowFrameText();
  viewport()->update();
}

void CDibView::restoreFrame(const transform::FrameRect& frame) {
  syncEditor();
  apply(m_editor.restoreFrame(frame));
  ShowFrameText();
}

void CDibView::applyRatio() {
  if (!m_pDocument->hasBitmap()) return;
  syncEditor();
  apply(m_editor.applyRatio(m_pDocument->options().m_bEndpointSnap != 0));
}

void CDibView::showNewPhoto(const std::optional<transform::FrameRect>& kept) {
  const gui::DocumentOptions& options = m_pDocument->options();
  syncEditor();
  if (!m_pDocument->hasBitmap()) return;
  if (kept) {
    apply(m_editor.carryFrame(*kept, options.m_bEndpointSnap != 0));
  } else {
    m_editor.restoreFrame({0, 0, m_pDocument->m_nImageWidth, m_pDocument->m_nImageHeight});
    if (options.DefineFrame) m_editor.applyPreset(options.m_define.m_nDefineWidth, options.m_define.m_nDefineHeight);
  }
  handFrameToDocument();
  updateScrollSizes();
  activate();
  m_pDocument->updateViews();
}

bool CDibView::trimBorders() {
  if (!m_pDocument->hasBitmap() || !m_pDocument->waitForFullBitmap()) return false;
  syncEditor();
  // Colour bleeds from the content as far as a chroma block: the grid's step.
  const transform::BorderReach reach{m_pDocument->gridAcross().block, m_pDocument->gridDown().block};
  const transform::BorderResult found =
      pixels::detectBitmapBorders(m_pDocument->packedBitmap(), transform::kBorderTolerance, reach);
  const transform::FrameRect whole{0, 0, m_pDocument->m_nImageWidth, m_pDocument->m_nImageHeight};
  const bool trimmed = found.outcome == transform::BorderOutcome::Found;
  const transform::FrameRect content = trimmed ? found.content : whole;
  apply(m_editor.placeFrame(
      content, m_pDocument->options().snapInward ? transform::GridSnap::Inward : transform::GridSnap::Outward,
      gui::EditKind::TrimBorders));
  handFrameToDocument();
  ShowFrameText();
  m_pDocument->updateViews();
  return trimmed && !(m_editor.frame() == whole); // a border thinner than the grid's rounding trims nothing
}

void CDibView::ShowFrameText() { emit frameTextChanged(QString::fromStdString(m_editor.frameText())); }

void CDibView::showOrientationText() {
  emit orientationChanged(QString::fromStdString(transform::orientationText(m_pDocument->orientation())));
}

void CDibView::showZoomText() { emit zoomChanged(QString::fromStdString(gui::zoomText(m_zoom))); }

void CDibView::handFrameToDocument() {
  const transform::FrameRect frame = m_editor.frame();
  m_pDocument->setFrame(frame);
}

void CDibView::apply(const gui::EditOutcome& outcome) {
  if (outcome.cursor != gui::FrameCursor::Unchanged) viewport()->setCursor(cursorShape(outcome.cursor));
  if (outcome.dragRectangle == gui::DragRectangle::Show) {
    const transform::FrameRect& r = outcome.dragRect;
    setDragRectangle(QRect(r.x, r.y, r.width, r.height));
  } else if (outcome.dragRectangle == gui::DragRectangle::Hide) {
    setDragRectangle(QRect());
  }
  if (outcome.frameTextChanged || outcome.repaint) handFrameToDocument();
  if (outcome.frameTextChanged) ShowFrameText();
  if (outcome.repaint) m_pDocument->updateViews();
  if (outcome.edit) m_pDocument->recordEdit(this, *outcome.edit);
}

void CDibView::setDragRectangle(const QRect& imageRect) {
  viewport()->update(outline(viewportRect(m_dragRect)));
  m_dragRect = imageRect;
  viewport()->update(outline(viewportRect(m_dragRect)));
}

void CDibView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    syncEditor();
    const QPoint p = imagePoint(event->position());
    apply(m_editor.leftButtonDown(transform::ImagePoint{p.x(), p.y()}, transform().grabReach()));
  } else if (event->button() == Qt::RightButton) {
    emit contextMenuRequested(event->globalPosition().toPoint());
  }
}

void CDibView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) apply(m_editor.leftButtonUp());
}

void CDibView::mouseMoveEvent(QMouseEvent* event) {
  syncEditor();
  const QPoint p = imagePoint(event->position());
  apply(m_editor.mouseMove(transform::ImagePoint{p.x(), p.y()}, (event->buttons() & Qt::LeftButton) != 0,
                           m_pDocument->options().m_bEndpointSnap != 0, transform().grabReach()));
}

void CDibView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  setZoom(event->angleDelta().y() > 0 ? gui::zoomIn(m_zoom) : gui::zoomOut(m_zoom), event->position());
  event->accept();
}

void CDibView::keyPressEvent(QKeyEvent* event) {
  int across = 0, down = 0;
  switch (event->key()) {
    case Qt::Key_Left: across = -1; break;
    case Qt::Key_Right: across = 1; break;
    case Qt::Key_Up: down = -1; break;
    case Qt::Key_Down: down = 1; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  if (!m_pDocument->hasBitmap()) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  syncEditor();
  const bool resize = (event->modifiers() & Qt::ShiftModifier) != 0;
  apply(resize ? m_editor.growEdges(across, down, m_pDocument->options().m_bEndpointSnap != 0)
               : m_editor.nudge(across, down));
}

void CDibView::setZoom(double zoom, QPointF anchor) {
  zoom = std::clamp(zoom, gui::kMinZoom, gui::kMaxZoom);
  if (zoom >= 1.0) m_pDocument->waitForFullBitmap(); // image pixels need the full bitmap
  const gui::ViewTransform before = transform();
  const double x = (anchor.x() + before.scrollX) / before.zoom, y = (anchor.y() + before.scrollY) / before.zoom;
  m_zoom = zoom;
  updateScrollSizes();
  gui::ViewTransform after = transform();
  after.keepUnder(x, y, anchor.x(), anchor.y());
  horizontalScrollBar()->setValue(after.scrollX);
  verticalScrollBar()->setValue(after.scrollY);
  viewport()->update();
  showZoomText();
}

bool CDibView::imageFits() const {
  const QSize room = maximumViewportSize();
  const double ratio = devicePixelRatioF(); // image pixels per logical pixel at 1:1
  return m_pDocument->m_nImageWidth <= room.width() * ratio && m_pDocument->m_nImageHeight <= room.height() * ratio;
}

int CDibView::imageWidth() const { return m_pDocument->hasBitmap() ? m_pDocument->m_nImageWidth : 0; }

int CDibView::imageHeight() const { return m_pDocument->hasBitmap() ? m_pDocument->m_nImageHeight : 0; }

QSize CDibView::contentSize() const {
  const gui::ViewTransform t = transform();
  return {t.screenLength(imageWidth()), t.screenLength(imageHeight())};
}

void CDibView::zoomIn() { setZoom(gui::zoomIn(m_zoom), QRectF(viewport()->rect()).center()); }

void CDibView::zoomOut() { setZoom(gui::zoomOut(m_zoom), QRectF(viewport()->rect()).center()); }

void CDibView::zoomActual() { setZoom(1.0, QRectF(viewport()->rect()).center()); }

double CDibView::fitZoomFor(QSize room) const {
  return gui::fitZoom(m_pDocument->m_nImageWidth, m_pDocument->m_nImageHeight, room.width(), room.height()) *
         devicePixelRatioF();
}

void CDibView::zoomToFit() { setZoom(fitZoomFor(maximumViewportSize()), QPointF(0, 0)); }

void CDibView::moveFrame() { m_editor.moveFrame(); }

void CDibView::defineFrame() {
  syncEditor();
  gui::DefineFrameValues values = m_editor.defineStart(m_pDocument->options().m_define);
  CDefineFrameDlg dialog(values, this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (m_pDocument->hasBitmap()) {
    syncEditor();
    apply(m_editor.defineFrame(values));
  }
  emit defineValuesChanged(values);
}

void CDibView::closeEvent(QCloseEvent* event) {
  // The last view of a modified document asks whether to save it.
  if (m_pDocument->views().size() == 1 && !m_pDocument->maybeSave()) {
    event->ignore();
    return;
  }
  event->accept();
}
