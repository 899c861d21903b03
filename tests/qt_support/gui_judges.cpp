// SPDX-License-Identifier: MIT
// Judges and drivers for the desktop program's tests.
#include "qt_support/gui_judges.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cstdio>

#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "qt_support/gui_harness.h"
#include "support/test_files.h"
#include "transform/drivers.h"
#include "transform/image_header.h"

namespace testsupport {

namespace {

// Whether the file's frame uses arithmetic coding (SOF9 to SOF15 but DAC).
bool arithmeticCoded(const std::vector<uint8_t>& data) {
  // Every adjacent byte pair is checked for 0xFF followed by a code from C9 to CF, with CC
  // skipped.
  for (size_t i = 0; i + 1 < data.size(); ++i)
    if (data[i] == 0xFF && data[i + 1] >= 0xC9 && data[i + 1] <= 0xCF && data[i + 1] != 0xCC) return true;
  return false;
}

} // namespace

ImagePlanes judgeWritten(const std::string& path) {
  // Files that are not arithmetic-coded go straight to judgePlanes, and only arithmetic ones take
  // the copy path.
  if (!arithmeticCoded(readFileBytes(path))) return judgePlanes(path);
  transform::ImageHeader header{};
  EXPECT_EQ(transform::readImageHeader(path.c_str(), &header), 1) << path;
  const std::string copy = tempPath("-huffman.jpg");
  // Cropping the whole image, from offset 0,0 to the header's full width and height, with Huffman
  // coding and no markers copied rewrites the same picture in a form judgePlanes can read. EXPECT
  // failures are noted, and the function still goes on.
  EXPECT_EQ(transform::cropJpegFile(path.c_str(), copy.c_str(), {0, 0, int(header.width), int(header.height)}, "",
                                    transform::WriteOptions{.coding = transform::CodingMethod::Huffman,
                                                            .copyMode = transform::MarkerCopyMode::CopyNone}),
            1);
  ImagePlanes planes = judgePlanes(copy);
  // The temporary Huffman copy is deleted once its planes have been read.
  std::remove(copy.c_str());
  return planes;
}

void defineFrameThroughDialog(CDibView* view, int width, int height, int x, int y) {
  // defineFrame blocks in the modal dialog until it closes, so the typing must be queued before
  // the call. The values are captured by copy because the lambda runs later, from the event loop.
  whenModal([=](QWidget* dialog) {
    const std::pair<const char*, int> edits[] = {{"width", width}, {"height", height}, {"xOffset", x}, {"yOffset", y}};
    // Each edit is found by its object name and given the decimal text a user would type.
    for (const auto& [name, value] : edits) dialog->findChild<QLineEdit*>(name)->setText(QString::number(value));
    // OK is found by its button text and clicked, which closes the dialog and lets defineFrame
    // return.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
  });
  view->defineFrame();
}

void dragInView(CDibView* view, QPoint from, QPoint to) {
  QWidget* viewport = view->viewport();
  QTest::mouseMove(viewport, from);
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  // The stop at the midpoint gives the view a move event between press and release. For example, a
  // drag from (10,10) to (50,30) passes (30,20).
  QTest::mouseMove(viewport, (from + to) / 2);
  QTest::mouseMove(viewport, to);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// Converted to RGB32 so that comparisons do not depend on the format the grab happens to return.
QImage paintedView(CDibView* view) { return grab(view->viewport()).convertToFormat(QImage::Format_RGB32); }

void showViewScrolled(CDibView* view, QSize room, QPoint scroll) {
  auto* window = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  window->showNormal(); // a large image alone starts maximized
  // The window's size minus the viewport's gives the frame and scroll-bar overhead, and adding
  // `room` to it sizes the viewport to `room`. For example, a 420x330 window with a 400x300
  // viewport and room 200x100 becomes 220x130.
  window->resize(window->size() - view->viewport()->size() + room);
  QApplication::processEvents(); // the window lays out its view before it is scrolled
  view->horizontalScrollBar()->setValue(scroll.x());
  view->verticalScrollBar()->setValue(scroll.y());
  // The grab makes the view paint at the scrolled position, and its image is thrown away.
  paintedView(view);
}

std::string documentFrame(const CDibView* view) {
  const CDibDoc* d = view->document();
  // For example, a 64 by 32 frame at x 8, y 16 reads "64x32+8+16".
  return std::to_string(d->m_frame.width) + "x" + std::to_string(d->m_frame.height) + "+" +
         std::to_string(d->m_frame.x) + "+" + std::to_string(d->m_frame.y);
}

} // namespace testsupport
