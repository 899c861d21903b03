// SPDX-License-Identifier: MIT
// Opening a large photo fitted: a scaled first bitmap painted at once, the
// full one loaded on a worker thread and swapped in; closing, zooming to 1:1
// and Save Frame As while it loads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "qt_support/document_harness.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"
#include "support/jpeg_judges.h"
#include "support/padded_photo.h"
#include "support/pixel_measures.h"

namespace {

using testsupport::DocumentHarness;

constexpr int kWidth = 2400, kHeight = 1600; // the photo
constexpr QSize kRoom(600, 400);             // fits it at 1/4: a 1/4-scale first bitmap
constexpr int kLoadWaitMs = 20000;           // a worker's full decode, on a loaded machine

// A photo-like 4:2:0 picture from ffmpeg.
bool makePhoto(const std::string& path) { return testsupport::makeGrainyPhoto(path, kWidth, kHeight); }

// The red, green and blue bytes of an image.
std::vector<uint8_t> rgbBytes(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  std::vector<uint8_t> bytes;
  for (int y = 0; y < rgb.height(); ++y)
    bytes.insert(bytes.end(), rgb.constScanLine(y), rgb.constScanLine(y) + size_t(rgb.width()) * 3);
  return bytes;
}

// Keeps a look of the view for a person to check, when QK_SCREENSHOT_DIR names a directory.
void keep(const QImage& image, const char* name) {
  const QString directory = qEnvironmentVariable("QK_SCREENSHOT_DIR");
  if (!directory.isEmpty()) image.save(directory + "/" + name, "PNG");
}

class FittedOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is needed to make the photo";
    photo = h.path("photo.jpg");
    ASSERT_TRUE(makePhoto(photo));
  }
  // Opens the photo the way the program does for a fitted view of kRoom (or, without room, in full first).
  CDibDoc* open(QSize room = kRoom) {
    CDibDoc* doc = h.openFile(photo, room);
    if (doc != nullptr) view = qobject_cast<CDibView*>(h.area()->currentSubWindow()->widget());
    return doc;
  }

  DocumentHarness h;
  std::string photo;        // the photo's path
  CDibView* view = nullptr; // the view of the last open
};

TEST_F(FittedOpen, ShowsTheScaledPaintThenTheFullOne) {
  CDibDoc* doc = open();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->isLoading());
  EXPECT_EQ(doc->paintedBitmap().scale, 4);
  EXPECT_EQ(doc->paintedBitmap().rows.width(), kWidth / 4);
  // The frame, the grid and the frame text are the full image's from the start.
  EXPECT_EQ(doc->m_nImageWidth, kWidth);
  EXPECT_EQ(doc->m_nImageHeight, kHeight);
  EXPECT_EQ(doc->m_nBlockWidth, 16);
  EXPECT_EQ(h.frameText().toStdString(), " 2400x1600+0+0");
  // Still at 1:1 before anything fits it: the scaled bitmap's pixels drawn
  // over the image pixels they cover.
  const QImage early = testsupport::paintedView(view);
  keep(early, "actual-size-scaled.png");
  view->zoomToFit();
  ASSERT_EQ(doc->paintedBitmap().scale, 4); // no event has brought the full bitmap yet
  const QImage scaled = testsupport::paintedView(view);
  keep(scaled, "fitted-scaled.png");

  QTRY_VERIFY_WITH_TIMEOUT(!doc->isLoading(), kLoadWaitMs);
  EXPECT_EQ(doc->paintedBitmap().scale, 1);
  EXPECT_EQ(doc->paintedBitmap().rows.width(), kWidth);
  EXPECT_EQ(doc->m_nImageWidth, kWidth);
  const QImage full = testsupport::paintedView(view);
  keep(full, "fitted-full.png");
  // The same picture, a little softer (over the part both show: the scroll
  // bars of the first view may not have gone yet).
  const QImage shared = full.copy(scaled.rect());
  EXPECT_GT(testsupport::psnr(rgbBytes(scaled), rgbBytes(shared)), 28.0);

  // The full paint is the one a full decode before the first paint gives.
  CDibDoc* direct = open(QSize());
  ASSERT_NE(direct, nullptr);
  EXPECT_FALSE(direct->isLoading());
  const QImage actual = testsupport::paintedView(view);
  ASSERT_EQ(actual.size(), early.size());
  EXPECT_GT(testsupport::psnr(rgbBytes(early), rgbBytes(actual)), 20.0); // blocks of 4x4 pixels, each their mean
  view->zoomToFit();                                                     // a window of the same size
  QApplication::processEvents();
  EXPECT_EQ(testsupport::paintedView(view), full);
}

TEST_F(FittedOpen, ClosingTheWindowWhileLoadingCancelsTheLoad) {
  QPointer<CDibDoc> doc = open();
  ASSERT_FALSE(doc.isNull());
  ASSERT_TRUE(doc->isLoading());
  qobject_cast<QMdiSubWindow*>(view->parentWidget())->close();
  testsupport::flushDeletes();
  EXPECT_TRUE(doc.isNull()); // gone, and its worker with it
  QTest::qWait(50);          // no late report of the load reaches anything
  EXPECT_TRUE(h.messages.texts().empty());
}

TEST_F(FittedOpen, ZoomingToActualSizeWaitsForTheFullBitmap) {
  CDibDoc* doc = open();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->isLoading());
  view->zoomToFit();
  view->zoomActual();
  EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
  EXPECT_FALSE(doc->isLoading());
  EXPECT_EQ(doc->paintedBitmap().scale, 1);
  const QImage actual = testsupport::paintedView(view);
  keep(actual, "actual-size-after-wait.png");

  ASSERT_NE(open(QSize()), nullptr); // a window of the same size
  view->zoomToFit();
  view->zoomActual();
  EXPECT_EQ(testsupport::paintedView(view), actual); // the image's own pixels
}

TEST_F(FittedOpen, TurningWhileLoadingTurnsTheFullBitmapWhenItComes) {
  CDibDoc* doc = open();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->isLoading());
  doc->turn(transform::TransformRot90);
  EXPECT_TRUE(doc->isLoading());          // the load goes on
  EXPECT_EQ(doc->m_nImageWidth, kHeight); // the header's size, shown turned
  EXPECT_EQ(doc->m_nImageHeight, kWidth);
  EXPECT_EQ(doc->paintedBitmap().rows.width(), kHeight / 4);
  QTRY_VERIFY_WITH_TIMEOUT(!doc->isLoading(), kLoadWaitMs);
  EXPECT_EQ(doc->paintedBitmap().scale, 1);
  EXPECT_EQ(doc->paintedBitmap().rows.width(), kHeight);
  EXPECT_EQ(doc->m_nImageWidth, kHeight);
  // The same as a full decode turned afterwards.
  CDibDoc* direct = open(QSize());
  ASSERT_NE(direct, nullptr);
  direct->turn(transform::TransformRot90);
  EXPECT_EQ(direct->paintedBitmap().rows, doc->paintedBitmap().rows);
}

TEST_F(FittedOpen, SaveFrameAsDoesNotWaitForTheBitmap) {
  CDibDoc* doc = open();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->isLoading());
  doc->setFrame({800, 320, 640, 480});
  ASSERT_TRUE(doc->saveFrame(h.path("frame.jpg")));
  EXPECT_TRUE(doc->isLoading()); // written from the file, the load still running
  const testsupport::ImagePlanes written = testsupport::judgeWritten(h.path("frame.jpg"));
  EXPECT_EQ(written.width, 640);
  EXPECT_EQ(written.height, 480);
}

} // namespace
