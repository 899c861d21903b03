// SPDX-License-Identifier: MIT
// The image view: scrolling and zoom, frame editing with the mouse and keys,
// the view's commands. Painting, the clipboard and printing have files of their own.
#include "gui/widgets/dib_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "gui/frame_ratio.h"
#include "gui/widgets/define_frame_dialog.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/work_progress.h"
#include "pixels/bitmap_borders.h"
#include "platform/widgets/qt_message_box.h"
#include "transform/orientation.h"

namespace {

// With a 700-pixel page, a scroll line is 70 pixels; a page under ten pixels still steps one
// pixel.
constexpr int kLineStepDivisor = 10; // a scroll line is a tenth of a page
constexpr const char* kTrimTitle = "Trim Borders";
constexpr const char* kReading = "Reading %1...";                  // waiting for the full-size image
constexpr const char* kSearching = "Looking for borders in %1..."; // the search itself
// Passed to QProgressDialog::setMinimumDuration, so the reading dialog appears only if the wait
// lasts this long.
constexpr int kProgressDelayMs = 500;                              // a wait shorter than this shows no dialog

// Unchanged and any value not listed fall to the arrow, but apply only calls this when the cursor
// is not Unchanged.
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
  // An empty rectangle gives an empty region, so the first drag rectangle repaints nothing for the
  // one before it.
  if (r.isEmpty()) return {};
  // QRect's right() and bottom() are inclusive, so the four one-pixel strips are the rectangle's
  // outermost rows and columns.
  return QRegion(r.left(), r.top(), r.width(), 1) + QRegion(r.left(), r.bottom(), r.width(), 1) +
         QRegion(r.left(), r.top(), 1, r.height()) + QRegion(r.right(), r.top(), 1, r.height());
}

} // namespace

CDibView::CDibView(std::shared_ptr<CDibDoc> document) : m_document(std::move(document)) {
  setObjectName("dibView");
  // The key is taken first: the frameRestored filter, every recorded step and the destructor use
  // it.
  m_viewKey = m_document->newViewKey();
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted: nothing to erase first
  setWindowTitle(m_document->windowTitle(0, 1));
  const gui::DocumentOptions& options = m_document->options();
  // The preset is kept before the image size is known; activate's syncEditor resolves it.
  if (options.DefineFrame) m_editor.applyPreset(options.m_define.m_nDefineWidth, options.m_define.m_nDefineHeight);
  CDibDoc* doc = m_document.get();
  connect(doc, &CDibDoc::bitmapChanged, this, [this] {
    // A zero m_scaledZoom never equals a real zoom, so scaledImage rebuilds from the new bitmap on
    // the next paint.
    m_scaledZoom = 0;
    m_scaled = QImage();
    updateScrollSizes();
    viewport()->update();
  });
  connect(doc, &CDibDoc::optionsChanged, viewport(), qOverload<>(&QWidget::update));
  connect(doc, &CDibDoc::redactionsChanged, viewport(), qOverload<>(&QWidget::update));
  connect(doc, &CDibDoc::orientationChanged, this, &CDibView::showOrientationText);
  connect(doc, &CDibDoc::turned, this, &CDibView::carryFrameOver);
  // The editor takes the new file's size and grid first, so placeFrame snaps to that grid; a
  // whole-image frame is left as it is.
  connect(doc, &CDibDoc::fileReloaded, this, [this] { // the frame on the new file's own grid
    syncEditor();
    if (!m_editor.wholeImage()) placeFrame(m_editor.frame());
    handFrameToDocument();
    ShowFrameText();
  });
  // Every view of the document hears this signal; only the view whose key the step carries puts
  // its frame back.
  connect(doc, &CDibDoc::frameRestored, this, [this](int viewKey, const transform::FrameRect& frame) {
    if (viewKey == m_viewKey) restoreFrame(frame);
  });
  updateScrollSizes();
}

CDibView::~CDibView() { m_document->forgetView(m_viewKey); }

void CDibView::syncEditor() {
  const gui::DocumentOptions& options = m_document->options();
  // Ratio, snap direction and image are read fresh before each editor call, so a changed option or
  // a newly loaded bitmap takes effect on the next event.
  m_editor.setRatio(gui::keptRatio(gui::ratioChoiceByKey(options.frameRatio), options.customRatio,
                                   m_document->m_nImageWidth, m_document->m_nImageHeight));
  m_editor.setGridSnap(options.snapInward ? transform::GridSnap::Inward : transform::GridSnap::Outward);
  if (m_document->hasBitmap())
    m_editor.setImage(m_document->m_nImageWidth, m_document->m_nImageHeight, m_document->gridAcross(),
                      m_document->gridDown());
  else
    m_editor.clearImage();
}

gui::ViewTransform CDibView::transform() const {
  // m_zoom counts device pixels per image pixel; dividing by the pixel ratio gives logical pixels.
  // At zoom 1.0 on a ratio-2 screen, a 4000-pixel-wide image spans 2000 logical pixels.
  return {m_zoom / devicePixelRatioF(), horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CDibView::updateScrollSizes() {
  const gui::ViewTransform t = transform();
  const bool image = m_document->hasBitmap();
  const QSize content(image ? t.screenLength(m_document->m_nImageWidth) : 0,
                      image ? t.screenLength(m_document->m_nImageHeight) : 0);
  // Content that fits the viewport without scroll bars needs none, even while they still show.
  const QSize room = maximumViewportSize();
  // maximumViewportSize is the room without scroll bars; if the content fits there, that room is
  // the page and both ranges become zero, so the bars go away.
  const bool fits = content.width() <= room.width() && content.height() <= room.height();
  const QSize page = fits ? room : viewport()->size();
  // Content 2000 wide on an 800-wide page scrolls from 0 to 1200; content narrower than the page
  // gives a range of 0.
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
  // The first screen pixel of the left and top edges and the last of the right and bottom edges,
  // so at zooms above 1:1 the rectangle covers every screen pixel of its image pixels.
  return QRect(QPoint(t.firstScreenX(imageRect.left()), t.firstScreenY(imageRect.top())),
               QPoint(t.lastScreenX(imageRect.right()), t.lastScreenY(imageRect.bottom())));
}

void CDibView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollSizes();
}

// Painting reads the scroll bars' values through transform(), so the whole viewport is repainted
// and the offsets are not needed.
void CDibView::scrollContentsBy(int, int) { viewport()->update(); }

void CDibView::activate() {
  showZoomText();
  showOrientationText();
  // Zoom and orientation text are sent even without an image; the frame needs the image size.
  if (!m_document->hasBitmap()) return;
  syncEditor(); // resolves a pending preset now that the image size is known
  handFrameToDocument();
  ShowFrameText();
}

void CDibView::placeFrame(const transform::FrameRect& frame) {
  // Neither hands the frame to the document nor records a step: callers do that when they need it.
  syncEditor();
  const gui::EditOutcome outcome = m_editor.placeFrame(frame);
  if (outcome.frameTextChanged) ShowFrameText();
  viewport()->update();
}

void CDibView::restoreFrame(const transform::FrameRect& frame) {
  syncEditor();
  // Goes through apply, so the outcome's cursor, drag rectangle, repaint and hand-off to the
  // document all take effect.
  apply(m_editor.restoreFrame(frame));
  ShowFrameText();
}

void CDibView::applyRatio() {
  if (!m_document->hasBitmap()) return;
  syncEditor();
  // The document's endpoint-snap option decides whether the fitted frame's ends snap.
  apply(m_editor.applyRatio(m_document->options().m_bEndpointSnap != 0));
}

void CDibView::turn(transform::Orientation step, gui::EditKind kind) {
  const transform::Orientation before = m_document->orientation();
  const transform::FrameRect frameBefore = m_editor.frame();
  // The document's turned signal runs carryFrameOver on every view, this one included, so
  // m_editor.frame() afterwards is the carried frame that the step records.
  m_document->turn(step); // every view carries its frame over (turned)
  // A turn that leaves the orientation as it was records no step.
  if (m_document->orientation() == before) return;
  m_document->recordStep({.kind = kind,
                          .view = m_viewKey,
                          .frameBefore = frameBefore,
                          .frameAfter = m_editor.frame(),
                          .orientationBefore = before,
                          .orientationAfter = m_document->orientation()});
}

void CDibView::showNewPhoto(const std::optional<transform::FrameRect>& kept) {
  const gui::DocumentOptions& options = m_document->options();
  syncEditor();
  if (!m_document->hasBitmap()) return;
  if (kept) {
    // A kept frame is carried over through apply; without one the frame is reset to the whole
    // image and the preset applied, with nothing recorded.
    apply(m_editor.carryFrame(*kept, options.m_bEndpointSnap != 0));
  } else {
    m_editor.restoreFrame({0, 0, m_document->m_nImageWidth, m_document->m_nImageHeight});
    if (options.DefineFrame) m_editor.applyPreset(options.m_define.m_nDefineWidth, options.m_define.m_nDefineHeight);
  }
  handFrameToDocument();
  updateScrollSizes();
  // activate syncs the editor again and tells the zoom, orientation and frame.
  activate();
  viewport()->update();
}

bool CDibView::awaitFullBitmap(bool* cancelled) {
  *cancelled = false;
  // A local event loop waits until loading changes state or the user cancels, whichever comes
  // first.
  if (m_document->isLoading()) { // the document takes the full bitmap on this thread: its events go on
    QEventLoop loop;
    QProgressDialog progress(this);
    progress.setWindowTitle(kTrimTitle);
    progress.setLabelText(QString(kReading).arg(m_document->title()));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(kProgressDelayMs);
    // A range of 0 to 0 makes the dialog a busy indicator with no percentage.
    progress.setRange(0, 0);
    connect(m_document.get(), &CDibDoc::loadingChanged, &loop, &QEventLoop::quit);
    connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    progress.setValue(0); // starts the dialog's delay
    loop.exec();
    *cancelled = m_document->isLoading();
    if (*cancelled) return false;
  }
  // Also covers the document not loading at all; its result is what the caller sees as failure.
  return m_document->waitForFullBitmap();
}

bool CDibView::trimBorders() {
  bool cancelled = false;
  if (!m_document->hasBitmap()) return false;
  // No bitmap gives false; a failed wait gives false and a cancelled one true, so only a real
  // failure gets the no-border message.
  if (!awaitFullBitmap(&cancelled)) return cancelled;
  syncEditor();
  // Colour bleeds from the content as far as a chroma block: the grid's step.
  const transform::BorderReach reach{m_document->gridAcross().block, m_document->gridDown().block};
  transform::BorderResult found;
  // The bitmap is read on a worker; the progress dialog keeps it from changing meanwhile.
  const uint8_t* bitmap = m_document->packedBitmap();
  if (gui::runWithProgress(this, kTrimTitle, QString(kSearching).arg(m_document->title()),
                           [&](const std::atomic<bool>&, const gui::WorkReport&) {
                             found = pixels::detectBitmapBorders(bitmap, transform::kBorderTolerance, reach);
                           }))
    return true; // cancelled: the frame stays
  const transform::FrameRect whole{0, 0, m_document->m_nImageWidth, m_document->m_nImageHeight};
  const bool trimmed = found.outcome == transform::BorderOutcome::Found;
  // With no border found, the frame goes back to the whole image, placed and recorded as a
  // TrimBorders edit all the same.
  const transform::FrameRect content = trimmed ? found.content : whole;
  apply(m_editor.placeFrame(
      content, m_document->options().snapInward ? transform::GridSnap::Inward : transform::GridSnap::Outward,
      gui::EditKind::TrimBorders));
  handFrameToDocument();
  ShowFrameText();
  viewport()->update();
  return trimmed && !(m_editor.frame() == whole); // a border thinner than the grid's rounding trims nothing
}

void CDibView::redactFrame() {
  syncEditor();
  // The document redacts the frame it holds, so this view's current frame is handed over first.
  handFrameToDocument();
  const DocumentResult result = m_document->redactFrame(m_viewKey);
  for (const platform::Message& message : result.messages) platform::showMessage(this, message);
}

void CDibView::ShowFrameText() { emit frameTextChanged(QString::fromStdString(m_editor.frameText())); }

void CDibView::carryFrameOver(transform::Orientation previous) {
  const transform::OrientedImage now = m_document->orientedImage();
  // Same width and height as now, with the old orientation: the frame is mapped from the old shown
  // coordinates to stored pixels, then to the new shown ones.
  const transform::OrientedImage before{previous, now.width, now.height};
  placeFrame(now.shownRect(before.storedRect(m_editor.frame())));
}

void CDibView::showOrientationText() {
  emit orientationChanged(QString::fromStdString(transform::orientationText(m_document->orientation())));
}

void CDibView::showZoomText() { emit zoomChanged(QString::fromStdString(gui::zoomText(m_zoom))); }

void CDibView::handFrameToDocument() {
  const transform::FrameRect frame = m_editor.frame();
  m_document->setFrame(frame);
}

void CDibView::apply(const gui::EditOutcome& outcome) {
  // Order matters: cursor, drag rectangle, then the document gets the frame before the text is
  // shown and the step is recorded with this view's key.
  if (outcome.cursor != gui::FrameCursor::Unchanged) viewport()->setCursor(cursorShape(outcome.cursor));
  if (outcome.dragRectangle == gui::DragRectangle::Show) {
    const transform::FrameRect& r = outcome.dragRect;
    setDragRectangle(QRect(r.x, r.y, r.width, r.height));
  } else if (outcome.dragRectangle == gui::DragRectangle::Hide) {
    setDragRectangle(QRect());
  }
  if (outcome.frameTextChanged || outcome.repaint) handFrameToDocument();
  if (outcome.frameTextChanged) ShowFrameText();
  if (outcome.repaint) viewport()->update();
  if (outcome.edit) m_document->recordEdit(m_viewKey, *outcome.edit);
}

void CDibView::setDragRectangle(const QRect& imageRect) {
  // The old outline is repainted before the rectangle changes and the new one after, so a drag
  // repaints only one-pixel edges.
  viewport()->update(outline(viewportRect(m_dragRect)));
  m_dragRect = imageRect;
  viewport()->update(outline(viewportRect(m_dragRect)));
}

void CDibView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    syncEditor();
    const QPoint p = imagePoint(event->position());
    // The grab reach comes from the transform, so it follows the zoom.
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
  // The editor is told on every move whether the left button is held and whether endpoint snap is
  // on; a move without the button still returns a cursor.
  apply(m_editor.mouseMove(transform::ImagePoint{p.x(), p.y()}, (event->buttons() & Qt::LeftButton) != 0,
                           m_document->options().m_bEndpointSnap != 0, transform().grabReach()));
}

void CDibView::wheelEvent(QWheelEvent* event) {
  // Without Ctrl, or with only a horizontal turn of the wheel, the scroll area scrolls as usual.
  if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // Up zooms in, down out, keeping the image point under the mouse in place.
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
    // Keys other than the arrows, and arrows without an image, scroll as the scroll area does.
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  if (!m_document->hasBitmap()) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  syncEditor();
  const bool resize = (event->modifiers() & Qt::ShiftModifier) != 0;
  // Shift grows the frame's edges with the snap option; a plain arrow nudges the frame.
  apply(resize ? m_editor.growEdges(across, down, m_document->options().m_bEndpointSnap != 0)
               : m_editor.nudge(across, down));
}

void CDibView::setZoom(double zoom, QPointF anchor) {
  zoom = std::clamp(zoom, gui::kMinZoom, gui::kMaxZoom);
  // Zooms from 1:1 up draw image pixels from the full bitmap, so the wait comes before the view
  // changes.
  if (zoom >= 1.0) m_document->waitForFullBitmap(); // image pixels need the full bitmap
  const gui::ViewTransform before = transform();
  // Image coordinates under the anchor at the old zoom: anchor 400, scroll 200 and zoom 0.5 give x
  // = 1200.
  const double x = (anchor.x() + before.scrollX) / before.zoom, y = (anchor.y() + before.scrollY) / before.zoom;
  m_zoom = zoom;
  updateScrollSizes();
  gui::ViewTransform after = transform();
  // New scroll offsets are chosen after the ranges are updated, so that point stays under the
  // anchor; setValue clamps them to the ranges.
  after.keepUnder(x, y, anchor.x(), anchor.y());
  horizontalScrollBar()->setValue(after.scrollX);
  verticalScrollBar()->setValue(after.scrollY);
  viewport()->update();
  showZoomText();
}

bool CDibView::imageFits() const {
  const QSize room = maximumViewportSize();
  const double ratio = devicePixelRatioF(); // image pixels per logical pixel at 1:1
  // At 1:1 one image pixel takes one device pixel: a 3000-pixel-wide image fits 1600 logical
  // pixels at ratio 2, which is 3200 device pixels.
  return m_document->m_nImageWidth <= room.width() * ratio && m_document->m_nImageHeight <= room.height() * ratio;
}

int CDibView::imageWidth() const { return m_document->hasBitmap() ? m_document->m_nImageWidth : 0; }

int CDibView::imageHeight() const { return m_document->hasBitmap() ? m_document->m_nImageHeight : 0; }

QSize CDibView::contentSize() const {
  const gui::ViewTransform t = transform();
  return {t.screenLength(imageWidth()), t.screenLength(imageHeight())};
}

void CDibView::zoomIn() { setZoom(gui::zoomIn(m_zoom), QRectF(viewport()->rect()).center()); }

void CDibView::zoomOut() { setZoom(gui::zoomOut(m_zoom), QRectF(viewport()->rect()).center()); }

void CDibView::zoomActual() { setZoom(1.0, QRectF(viewport()->rect()).center()); }

double CDibView::fitZoomFor(QSize room) const {
  // Multiplied by the pixel ratio into m_zoom's units, device pixels per image pixel.
  return gui::fitZoom(m_document->m_nImageWidth, m_document->m_nImageHeight, room.width(), room.height()) *
         devicePixelRatioF();
}

// Anchored at the top left corner.
void CDibView::zoomToFit() { setZoom(fitZoomFor(maximumViewportSize()), QPointF(0, 0)); }

// The editor only changes state here; nothing is applied or repainted until the next event.
void CDibView::moveFrame() { m_editor.moveFrame(); }

void CDibView::defineFrame() {
  syncEditor();
  gui::DefineFrameValues values = m_editor.defineStart(m_document->options().m_define);
  CDefineFrameDlg dialog(values, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The frame changes only with an image, but the confirmed values are sent either way, so later
  // views start from them.
  if (m_document->hasBitmap()) {
    // Synced again because events ran while the modal dialog was open.
    syncEditor();
    apply(m_editor.defineFrame(values));
  }
  emit defineValuesChanged(values);
}
