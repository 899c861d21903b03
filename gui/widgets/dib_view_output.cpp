// SPDX-License-Identifier: MIT
// The image view's output: the clipboard (the whole bitmap) and printing
// (scaled to the page width, without grid or frame).
#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "gui/widgets/qt_clipboard.h"
#include "platform/widgets/qt_message_box.h"
#include "platform/widgets/qt_wait_cursor.h"

void CDibView::copy() {
  if (!m_document->hasBitmap()) return;
  platform::WaitCursor wait;
  m_document->waitForFullBitmap(); // the clipboard gets the whole image
  QApplication::clipboard()->setMimeData(gui::bitmapMimeData(m_document->m_hBitmap));
}

bool CDibView::canPaste() { return gui::clipboardHasBitmap(QApplication::clipboard()->mimeData()); }

QRect CDibView::printRect(int width, int height, const QPaintDevice& device) {
  const int pageWidth = device.width();
  return {0, 0, pageWidth,
          int(double(pageWidth) * device.logicalDpiY() * height / (double(device.logicalDpiX()) * width))};
}

void CDibView::printBitmap(QPainter& painter, const QPaintDevice& device) const {
  if (!m_document->hasBitmap()) return;
  const int w = m_document->m_nImageWidth, h = m_document->m_nImageHeight;
  const QRect target = printRect(w, h, device);
  painter.save();
  // Lossless: a PDF printer would otherwise compress the image with a JPEG writer.
  painter.setRenderHint(QPainter::LosslessImageRendering);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.translate(0, target.height()); // the stored rows run bottom-up
  painter.scale(double(target.width()) / w, -double(target.height()) / h);
  painter.drawImage(QRect(0, 0, w, h), m_document->storedRows()); // over the whole image, whatever the bitmap's scale
  painter.restore();
}

void CDibView::print(QPrinter* printer) {
  m_document->waitForFullBitmap(); // pages get the image's own pixels
  QPrintDialog dialog(printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  QPainter painter(printer);
  printBitmap(painter, *printer);
}

void CDibView::printPreview(QPrinter* printer) {
  m_document->waitForFullBitmap();
  QPrintPreviewDialog preview(printer, this);
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
    QPainter painter(p);
    printBitmap(painter, *p);
  });
  preview.exec();
}
