// SPDX-License-Identifier: MIT
// The program's windows on a screen of two device pixels per logical pixel
// (this program runs with QT_SCALE_FACTOR=2): a large photo's first fit is
// the one Fit in Window gives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>

#include "app_support/app_harness.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"

namespace {

TEST(HighDensityScreen, TheFirstFitOfALargePhotoIsFitInWindowsOwn) {
  testsupport::AppHarness h;
  QSettings().remove("fitLargeImages"); // the default: on
  CDibDoc* doc = h.open("ff420_1920x1080_photo.jpg");
  ASSERT_NE(doc, nullptr);
  QApplication::processEvents();
  CDibView* view = h.activeView();
  ASSERT_DOUBLE_EQ(view->devicePixelRatioF(), 2.0);
  const double first = view->zoom();
  EXPECT_LT(first, 1.0);
  // The window hugs the fitted photo: no band of grey beside it either way.
  const QSize room = view->viewport()->size(), content = view->contentSize();
  EXPECT_LE(content.width(), room.width());
  EXPECT_LE(content.height(), room.height());
  EXPECT_TRUE(room.width() - content.width() < 4 || room.height() - content.height() < 4)
      << room.width() << "x" << room.height() << " " << content.width() << "x" << content.height();
  view->zoomToFit();
  EXPECT_DOUBLE_EQ(view->zoom(), first);
}

} // namespace
