// SPDX-License-Identifier: MIT
// The image view's painting: the grey around the image, the bitmap at the
// view's zoom, the redactions, the block grid, the dotted frame and the inverting drag
// rectangle.
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "gui/widgets/qt_bitmap.h"

namespace {

const QColor kBackground(128, 128, 128);    // around the image
const QColor kGridColor(85, 85, 85);        // block grid lines
constexpr double kGridMinSpacing = 4;       // screen pixels between grid lines, at least
const QColor kLostColor(255, 0, 255);       // a damaged file's missing part: a colour no photo's background has
const QColor kLostHatch(0, 0, 0);           // and black hatching over it
const QColor kRedactedColor(128, 128, 128); // a redaction as written: the middle level of every component

// The first grid line (lines at phase + k * block) at or after pixel `from`, never the image's own edge.
int firstLine(int from, int phase, int block) {
  const int at = from <= phase ? phase : phase + (from - phase + block - 1) / block * block;
  return at == 0 ? block : at;
}

} // namespace

void CDibView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QRect area = viewport()->rect();
  if (!m_document->hasBitmap()) {
    painter.fillRect(area, kBackground);
    return;
  }
  syncEditor();
  const gui::ViewTransform t = transform();
  const QRect image(-t.scrollX, -t.scrollY, t.screenLength(m_document->m_nImageWidth),
                    t.screenLength(m_document->m_nImageHeight));
  // Grey right of the image (down to its bottom), then below it.
  if (image.right() < area.right())
    painter.fillRect(QRect(QPoint(image.right() + 1, 0), QPoint(area.right(), std::min(area.bottom(), image.bottom()))),
                     kBackground);
  if (image.bottom() < area.bottom())
    painter.fillRect(QRect(QPoint(0, image.bottom() + 1), area.bottomRight()), kBackground);
  paintBitmap(painter, t);
  paintLost(painter);
  paintRedactions(painter);
  paintUnframable(painter);
  if (m_document->options().m_bBlockGrid) paintGrid(painter, t);

  const transform::FrameRect frame = m_editor.frame();
  if (!m_editor.wholeImage()) {
    painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
    painter.setBackgroundMode(Qt::OpaqueMode); // the gaps between the dots are white
    painter.setBackground(Qt::white);
    paintOutline(painter, QRect(frame.x, frame.y, frame.width, frame.height));
    painter.setBackgroundMode(Qt::TransparentMode);
  }
  if (!m_dragRect.isEmpty()) {
    painter.setCompositionMode(QPainter::RasterOp_NotDestination); // inverts what lies below
    painter.setPen(QPen(Qt::white, 0));
    paintOutline(painter, m_dragRect);
  }
}

void CDibView::paintOutline(QPainter& painter, const QRect& imageRect) const {
  const QRect r = viewportRect(imageRect);
  painter.drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1); // on the outermost screen pixels
}

const QImage& CDibView::scaledImage() const {
  if (m_scaledZoom != m_zoom) {
    // Made once per zoom, in the screen's own pixels: the stored rows run
    // bottom-up, the result top-down.
    const gui::ViewTransform device{m_zoom, 0, 0};
    const QSize size(device.screenLength(m_document->m_nImageWidth), device.screenLength(m_document->m_nImageHeight));
    m_scaled = gui::scaledDown(m_document->storedRows(), size);
    m_scaledZoom = m_zoom;
  }
  return m_scaled;
}

void CDibView::paintBitmap(QPainter& painter, const gui::ViewTransform& t) const {
  const int w = m_document->m_nImageWidth, h = m_document->m_nImageHeight;
  const QRect area = viewport()->rect();
  const double ratio = devicePixelRatioF(); // device pixels per logical pixel
  if (m_zoom < 1.0) {                       // smooth, from the image made for this zoom
    const QRect target = area & QRect(-t.scrollX, -t.scrollY, t.screenLength(w), t.screenLength(h));
    const QRectF source(QPointF(target.topLeft() + QPoint(t.scrollX, t.scrollY)) * ratio,
                        QSizeF(target.size()) * ratio);
    painter.drawImage(QRectF(target), scaledImage(), source);
    return;
  }
  // 1:1 or larger: the image pixels under the viewport, copied top-down, nearest neighbour.
  const transform::ImagePoint first = t.imagePoint(0, 0);
  const transform::ImagePoint last = t.imagePoint(area.width() - 1, area.height() - 1);
  const QRect pixels = QRect(QPoint(first.x, first.y), QPoint(last.x, last.y)) & QRect(0, 0, w, h);
  if (pixels.isEmpty()) return;
  const CDibDoc::PaintedBitmap bitmap = m_document->paintedBitmap();
  if (bitmap.scale > 1) { // a scaled bitmap still loading: its pixels drawn over the image pixels they cover
    const int s = bitmap.scale;
    const QRect covered =
        QRect(QPoint(pixels.left() / s, pixels.top() / s), QPoint(pixels.right() / s, pixels.bottom() / s)) &
        bitmap.rows.rect();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(viewportRect(QRect(covered.topLeft() * s, covered.size() * s) & QRect(0, 0, w, h)),
                      gui::topDownRegion(bitmap.rows, covered));
    return;
  }
  QImage region = gui::topDownRegion(bitmap.rows, pixels);
  if (m_zoom == 1.0) { // one image pixel on one device pixel
    region.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(pixels.left() * t.zoom - t.scrollX, pixels.top() * t.zoom - t.scrollY), region);
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(viewportRect(pixels), region);
  }
}

void CDibView::paintLost(QPainter& painter) const {
  for (const transform::FrameRect& lost : m_document->lostRegions()) {
    const QRect r = viewportRect(QRect(lost.x, lost.y, lost.width, lost.height));
    painter.fillRect(r, kLostColor);
    painter.fillRect(r, QBrush(kLostHatch, Qt::BDiagPattern));
  }
}

void CDibView::paintRedactions(QPainter& painter) const {
  for (const transform::FrameRect& region : m_document->shownRedactions())
    painter.fillRect(viewportRect(QRect(region.x, region.y, region.width, region.height)), kRedactedColor);
}

void CDibView::paintUnframable(QPainter& painter) const {
  const int px = m_document->gridAcross().phase, py = m_document->gridDown().phase;
  if (px == 0 && py == 0) return;
  const int w = m_document->m_nImageWidth, h = m_document->m_nImageHeight;
  const QBrush hatch(kGridColor, Qt::BDiagPattern);
  if (px > 0) painter.fillRect(viewportRect(QRect(0, 0, px, h)), hatch);
  if (py > 0) painter.fillRect(viewportRect(QRect(px, 0, w - px, py)), hatch);
}

void CDibView::paintGrid(QPainter& painter, const gui::ViewTransform& t) const {
  const int bw = m_document->gridAcross().block, bh = m_document->gridDown().block;
  const int px = m_document->gridAcross().phase, py = m_document->gridDown().phase; // first lines
  const int w = m_document->m_nImageWidth, h = m_document->m_nImageHeight;
  const QRect area = viewport()->rect();
  // Lines over the image only, within the viewport.
  const int right = std::min(area.right(), t.lastScreenX(w - 1));
  const int bottom = std::min(area.bottom(), t.lastScreenY(h - 1));
  const transform::ImagePoint first = t.imagePoint(0, 0);
  painter.setPen(QPen(kGridColor, 0));
  if (bw * m_zoom >= kGridMinSpacing)
    for (int x = firstLine(first.x, px, bw); x < w && t.firstScreenX(x) <= right; x += bw)
      painter.drawLine(t.firstScreenX(x), 0, t.firstScreenX(x), bottom);
  if (bh * m_zoom >= kGridMinSpacing)
    for (int y = firstLine(first.y, py, bh); y < h && t.firstScreenY(y) <= bottom; y += bh)
      painter.drawLine(0, t.firstScreenY(y), right, t.firstScreenY(y));
}
