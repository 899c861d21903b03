// SPDX-License-Identifier: MIT
// The image view: what it paints (bitmap, grey, grid, frame outline), the
// frame text, a second window of a document, the clipboard, and printing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QScrollBar>

#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "gui/widgets/qt_clipboard.h"
#include "qt_support/document_harness.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"
#include "transform/drivers.h"

namespace {

using testsupport::DocumentHarness;

// The colour painted around the image where the viewport extends past it.
const QRgb kGrey = qRgb(128, 128, 128);
// The colour of the block grid lines.
const QRgb kGrid = qRgb(85, 85, 85);

// Opens a fixture in a window whose viewport is at least `size`.
CDibView* openSized(DocumentHarness& h, const std::string& fixture, QSize size) {
  CDibDoc* doc = h.open(fixture);
  if (doc == nullptr) return nullptr;
  CDibView* view = qobject_cast<CDibView*>(h.area()->currentSubWindow()->widget());
  auto* window = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  window->showNormal(); // a large image alone starts maximized
  // The added 40x60 leaves room for the subwindow's own decoration, so the viewport is not smaller
  // than `size`.
  window->resize(size + QSize(40, 60));
  QApplication::processEvents(); // the window lays out its view
  return view;
}

// A fixture enlarged onto a grey canvas of the given size (for sizes no fixture has).
std::string canvas(DocumentHarness& h, int width, int height) {
  testsupport::copyFixture("ff420_100x75_q2.jpg", h.path("small.jpg"));
  const std::string path = h.path("canvas.jpg");
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void. The crop asks for more than the 100x75 source holds.
  EXPECT_EQ(transform::cropJpegFile(h.path("small.jpg").c_str(), path.c_str(), {0, 0, width, height}, "",
                                    transform::WriteOptions{.coding = transform::CodingMethod::Huffman,
                                                            .copyMode = transform::MarkerCopyMode::CopyNone}),
            1);
  return path;
}

TEST(ImageView, PaintsTheBitmapTheGreyAroundAndTheGridInsideTheImage) {
  DocumentHarness h;
  CDibView* view = openSized(h, "ff420_64x48_rst.jpg", QSize(120, 100));
  ASSERT_NE(view, nullptr);
  const QImage& stored = view->document()->storedRows();
  QImage shown = testsupport::paintedView(view);
  // At least 100 wide, so the grey probes up to x = 99 lie inside the viewport.
  ASSERT_GE(shown.width(), 100);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(shown.pixel(x, y), stored.pixel(x, 47 - y)) << x << "," << y; // the loader's pixels, 1:1
  // Probes just right of, just below, and well past the image.
  for (const QPoint p : {QPoint(64, 0), QPoint(99, 47), QPoint(0, 48), QPoint(99, 60)})
    EXPECT_EQ(shown.pixel(p), kGrey) << p.x() << "," << p.y();

  // The grid is switched on through the options, which the document passes on to its views.
  h.options.m_bBlockGrid = 1;
  view->document()->setOptions(h.options);
  shown = testsupport::paintedView(view);
  std::vector<int> gridColumns;
  for (int x = 0; x < shown.width(); ++x)
    if (shown.pixel(x, 5) == kGrid && shown.pixel(x, 40) == kGrid) gridColumns.push_back(x);
  // A 64-wide image with 16-pixel blocks has inner lines at 16, 32 and 48. There is none at either
  // edge.
  EXPECT_EQ(gridColumns, (std::vector<int>{16, 32, 48}));
  std::vector<int> gridRows;
  for (int y = 0; y < shown.height(); ++y)
    if (shown.pixel(5, y) == kGrid && shown.pixel(60, y) == kGrid) gridRows.push_back(y);
  // The 48 rows give inner lines at 16 and 32 only.
  EXPECT_EQ(gridRows, (std::vector<int>{16, 32}));
  // On a grid row, the pixel just past the image is grey, not grid.
  EXPECT_EQ(shown.pixel(64, 16), kGrey); // the grid stops at the image's edge
}

TEST(ImageView, TheFrameOutlineLiesOnTheFramesOutermostPixels) {
  DocumentHarness h;
  CDibView* view = openSized(h, "ff420_64x48_rst.jpg", QSize(120, 100));
  ASSERT_NE(view, nullptr);
  const QImage& stored = view->document()->storedRows();
  // On opening, the frame is the whole image, and no outline covers its corner pixels.
  QImage shown = testsupport::paintedView(view); // whole image: no outline
  EXPECT_EQ(shown.pixel(0, 0), stored.pixel(0, 47));
  EXPECT_EQ(shown.pixel(63, 47), stored.pixel(63, 0));

  // The frame covers 32x17 pixels from 16,16, so its outermost columns are 16 and 47, and its
  // outermost rows 16 and 32 (16 + 17 - 1).
  testsupport::defineFrameThroughDialog(view, 32, 17, 16, 16);
  shown = testsupport::paintedView(view);
  auto blackOrWhite = [](QRgb c) { return c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255); };
  int black = 0;
  for (int x = 16; x <= 47; ++x)
    for (int y : {16, 32}) {
      EXPECT_TRUE(blackOrWhite(shown.pixel(x, y))) << x << "," << y;
      black += shown.pixel(x, y) == qRgb(0, 0, 0);
    }
  for (int y = 16; y <= 32; ++y)
    for (int x : {16, 47}) EXPECT_TRUE(blackOrWhite(shown.pixel(x, y))) << x << "," << y;
  // The top and bottom edges hold 64 pixels. A count strictly between 10 and 54 shows that both
  // colours appear.
  EXPECT_GT(black, 10); // dotted: both colours
  EXPECT_LT(black, 54);
  EXPECT_EQ(shown.pixel(17, 17), stored.pixel(17, 47 - 17)); // inside untouched
  EXPECT_EQ(shown.pixel(48, 20), stored.pixel(48, 47 - 20)); // outside untouched
  // The frame text has a leading space and the form WxH+X+Y.
  EXPECT_EQ(h.frameText(), " 32x17+16+16");
  EXPECT_EQ(view->document()->m_frame.width, 32);
  EXPECT_EQ(view->document()->m_frame.y, 16);
}

TEST(ImageView, TheDefineFramePresetIsResolvedAgainstTheImage) {
  DocumentHarness h("OptimizeCoding = 2\r\nCopyOption = 2\r\nDropLogo = 0\r\nDropLegend = 0\r\nDefineFrame = 1\r\n");
  const std::string tall = canvas(h, 100, 300);
  CDibDoc* doc = h.openFile(tall);
  ASSERT_NE(doc, nullptr);
  // The DefineFrame preset in the settings is turned into this concrete frame once the 100x300
  // image is known.
  EXPECT_EQ(h.frameText(), " 100x208+0+0");
  EXPECT_EQ(doc->m_frame.height, 208);
}

TEST(ImageView, NewWindowHasItsOwnFrameAndTheLastCloseClosesTheDocument) {
  DocumentHarness h;
  CDibView* first = openSized(h, "ff420_64x48_rst.jpg", QSize(100, 80));
  ASSERT_NE(first, nullptr);
  const QPointer<CDibDoc> doc = first->document();
  // The second window shows the same document but edits its own frame.
  CDibView* second = h.newWindow(doc);
  ASSERT_NE(second, first);
  EXPECT_EQ(second->document(), doc);
  testsupport::defineFrameThroughDialog(second, 16, 16, 0, 0);
  EXPECT_EQ(second->editor().frame().width, 16);
  // The first window still frames the whole 64-pixel-wide image.
  EXPECT_EQ(first->editor().frame().width, 64);
  qobject_cast<QMdiSubWindow*>(second->parentWidget())->close();
  // Subwindows are deleted later, so the pending deletions must run before the QPointer can show
  // whether the document still exists.
  testsupport::flushDeletes();
  // One remaining view keeps the document alive. Closing the last one destroys it, and the
  // QPointer becomes null.
  EXPECT_FALSE(doc.isNull());
  qobject_cast<QMdiSubWindow*>(first->parentWidget())->close();
  testsupport::flushDeletes();
  EXPECT_TRUE(doc.isNull());
}

TEST(ImageView, CopyOffersTheBitmapAndAnImageIsTakenBack) {
  DocumentHarness h;
  CDibView* view = openSized(h, "ff420_64x48_rst.jpg", QSize(100, 80));
  ASSERT_NE(view, nullptr);
  view->copy();
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  const QImage png = QImage::fromData(copied->data("image/png"), "PNG");
  EXPECT_EQ(png.size(), QSize(64, 48));
  // Clipboard images are top-down: PNG row 7 is stored row 47 - 7 = 40.
  EXPECT_EQ(png.pixel(5, 7), view->document()->storedRows().pixel(5, 40));
  EXPECT_EQ(QImage::fromData(copied->data("image/bmp"), "BMP").size(), QSize(64, 48));

  // A document made of a pasted image, as PNG bytes or as a QImage's pixels.
  QImage pasted(30, 20, QImage::Format_RGB32);
  pasted.fill(qRgb(10, 200, 30));
  // Both forms a paste may arrive in, PNG bytes or a QImage, must give the same document.
  for (const bool asPng : {true, false}) {
    auto* data = new QMimeData;
    if (asPng)
      data->setData("image/png", testsupport::pngOf(pasted));
    else
      data->setImageData(pasted);
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    EXPECT_TRUE(CDibView::canPaste()) << asPng;
    const std::shared_ptr<CDibDoc> doc = CDibDoc::create();
    // The new document is built from the clipboard's contents, not from the open photo.
    ASSERT_TRUE(doc->makePasted(gui::clipboardBitmap(QApplication::clipboard()->mimeData())).done) << asPng;
    EXPECT_TRUE(doc->isPasted());
    // A pasted document has no file behind it, so it starts modified.
    EXPECT_TRUE(doc->isModified());
    EXPECT_TRUE(doc->title().startsWith("Pasted "));
    EXPECT_EQ(doc->m_nImageWidth, 30);
    EXPECT_EQ(doc->m_nImageHeight, 20);
    EXPECT_EQ(doc->storedRows().pixel(0, 0), qRgb(10, 200, 30));
  }
  // Pasting made a separate document; the photo's own document is unchanged.
  EXPECT_FALSE(view->document()->isPasted()); // the photo stays as it was
  EXPECT_EQ(view->document()->m_nImageWidth, 64);
}

TEST(ImageView, PrintingScalesTheImageToThePageWidth) {
  DocumentHarness h;
  const std::string wide = canvas(h, 2000, 1000);
  CDibDoc* doc = h.openFile(wide);
  ASSERT_NE(doc, nullptr);
  CDibView* view = qobject_cast<CDibView*>(h.area()->currentSubWindow()->widget());

  // 4800 pixels across at 600 dots per inch: the image becomes 4800 x 2400.
  QImage page(4800, 3000, QImage::Format_RGB32);
  // 600 dots per inch becomes dots per metre, since an inch is 0.0254 m.
  page.setDotsPerMeterX(qRound(600 / 0.0254));
  page.setDotsPerMeterY(qRound(600 / 0.0254));
  // The scale is 4800 / 2000 = 2.4, so the height is 1000 * 2.4 = 2400. The image is placed at the
  // top left of the page.
  EXPECT_EQ(CDibView::printRect(2000, 1000, page), QRect(0, 0, 4800, 2400));
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    view->printBitmap(painter, page);
  }
  const QImage& stored = view->document()->storedRows();
  EXPECT_EQ(page.pixel(0, 0), stored.pixel(0, 999));          // top-left of the image
  // The page's bottom-right pixel is the image's last pixel, which is stored row 0 because storage
  // is bottom-up.
  EXPECT_EQ(page.pixel(4799, 2399), stored.pixel(1999, 0));   // its bottom-right, 2.4 times larger
  EXPECT_EQ(page.pixel(4799, 2400), qRgb(255, 255, 255));     // nothing below it
  // Page (2400, 1200) maps to image (1000, 500). Counted from the bottom, that is stored row 999 -
  // 500 = 499.
  EXPECT_EQ(page.pixel(2400, 1200), stored.pixel(1000, 499)); // no grid, no frame

  // A PDF file gets one page.
  const std::string pdf = h.path("print.pdf");
  QPdfWriter writer(QString::fromStdString(pdf));
  writer.setResolution(600);
  {
    QPainter painter(&writer);
    view->printBitmap(painter, writer);
  }
  const std::vector<uint8_t> bytes = testsupport::readFileBytes(pdf);
  const std::string text(bytes.begin(), bytes.end());
  size_t pages = 0;
  // Counts page objects. Every "/Type /Pages" also matches "/Type /Page", so a match whose 12
  // characters spell the page tree is skipped.
  for (size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
    pages += text.compare(at, 12, "/Type /Pages") != 0;
  EXPECT_EQ(pages, 1u);
  // A DCTDecode filter would mean the PDF embeds JPEG data, so its absence shows the pixels were
  // not stored as JPEG.
  EXPECT_EQ(text.find("/DCTDecode"), std::string::npos); // the image is not stored as JPEG
}

} // namespace
