// SPDX-License-Identifier: MIT
// A screen with two device pixels per logical pixel (this program runs with
// QT_SCALE_FACTOR=2): at 100% one image pixel is one device pixel, and the
// frame and hit-testing follow the same transform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "gui/widgets/qt_bitmap.h"
#include "qt_support/document_harness.h"
#include "qt_support/gui_judges.h"

namespace {

TEST(HighDensityScreen, AtActualSizeOneImagePixelIsOneDevicePixel) {
  testsupport::DocumentHarness h;
  CDibDoc* doc = h.open("ff420_100x75_q2.jpg");
  ASSERT_NE(doc, nullptr);
  auto* view = qobject_cast<CDibView*>(h.area()->currentSubWindow()->widget());
  ASSERT_DOUBLE_EQ(view->devicePixelRatioF(), 2.0);
  EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
  EXPECT_EQ(view->contentSize().width(), 50); // logical pixels

  const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_GE(shown.width(), 100);
  const QImage image =
      gui::topDownRegion(doc->storedRows(), QRect(0, 0, 100, 75)).convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  for (int y = 0; y < 74; ++y)
    for (int x = 0; x < 100; ++x) differing += shown.pixel(x, y) != image.pixel(x, y);
  EXPECT_EQ(differing, 0);

  // A logical position covers two image pixels: (10.5, 5.5) is image pixel (21, 11).
  EXPECT_EQ(view->imagePoint(QPointF(10.5, 5.5)), QPoint(21, 11));
  // 100% reads as such in the zoom pane's text, Actual Size keeps it.
  view->zoomActual();
  EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
}

// The grab zone is in logical pixels: at 100% on this screen a corner is
// taken four logical (eight image) pixels inside it.
TEST(HighDensityScreen, ACornerIsTakenFourLogicalPixelsInside) {
  testsupport::DocumentHarness h;
  CDibDoc* doc = h.open("ff420_100x75_q2.jpg");
  ASSERT_NE(doc, nullptr);
  auto* view = qobject_cast<CDibView*>(h.area()->currentSubWindow()->widget());
  view->placeFrame({16, 16, 48, 32}); // bottom-right corner at (63, 47)
  const gui::ViewTransform t = view->transform();
  const QPoint corner(t.lastScreenX(63), t.lastScreenY(47));
  testsupport::dragInView(view, corner - QPoint(4, 4), QPoint(t.firstScreenX(78), t.firstScreenY(60)));
  EXPECT_EQ(view->editor().frame(), (transform::FrameRect{16, 16, 64, 48}));
}

} // namespace
