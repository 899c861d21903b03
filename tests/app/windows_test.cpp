// SPDX-License-Identifier: MIT
// Windows that show the photos: the main window's first and kept geometry,
// photos opened together each fitted into its own cascaded window, opening
// while a window is maximized, and the tabbed view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "gui/window_placement.h"
#include "app_support/app_harness.h"
#include "qt_support/gui_harness.h"
#include "support/test_files.h"
#include "transform/drivers.h"

namespace {

using testsupport::AppHarness;

constexpr const char* kPhoto = "ff420_1920x1080_photo.jpg"; // the photo the others are cut from
constexpr QSize kPictureSize(1000, 680);                    // main window size of the pictures

// Four photos larger than any area of the tests' screen, as a photographer
// brings them: landscape, portrait, a square crop and one with grey padding.
std::vector<std::string> fourPhotos(AppHarness& h) {
  testsupport::copyFixture(kPhoto, h.path("kite.jpg"));
  const transform::WriteOptions options{.coding = transform::CodingMethod::Huffman};
  const std::string source = h.path("kite.jpg");
  transform::TransformSpec turn;
  turn.kind = transform::TransformRot90;
  EXPECT_EQ(transform::transformJpegFile(source.c_str(), h.path("honey.jpg").c_str(), turn, "", options), 1);
  EXPECT_EQ(transform::cropJpegFile(source.c_str(), h.path("water.jpg").c_str(), {320, 0, 1072, 1072}, "", options), 1);
  EXPECT_EQ(transform::cropJpegFile(source.c_str(), h.path("padded.jpg").c_str(), {0, 0, 2400, 1200}, "", options), 1);
  std::vector<std::string> paths;
  for (const char* name : {"kite.jpg", "honey.jpg", "water.jpg", "padded.jpg"}) paths.push_back(h.path(name));
  return paths;
}

bool showsWholePhoto(CDibView* view) {
  return view->horizontalScrollBar()->maximum() == 0 && view->verticalScrollBar()->maximum() == 0 &&
         view->contentSize().width() <= view->viewport()->width() &&
         view->contentSize().height() <= view->viewport()->height();
}

QMdiSubWindow* windowOf(CDibView* view) { return qobject_cast<QMdiSubWindow*>(view->parentWidget()); }

TEST(Windows, TheMainWindowUsesTheScreenOnAFirstRunAndKeepsItsPlaceAfterwards) {
  AppHarness h;
  const QRect available = h.frame().screen()->availableGeometry();
  const gui::AreaRect first =
      gui::firstMainWindowRect({available.x(), available.y(), available.width(), available.height()});
  // Centred, within the window manager's frame of a few pixels.
  const QRect outer = h.frame().frameGeometry();
  constexpr int kFrameSlack = 4;
  EXPECT_LE(std::abs(outer.center().x() - QRect(first.x, first.y, first.width, first.height).center().x()),
            kFrameSlack);
  EXPECT_LE(std::abs(outer.center().y() - QRect(first.x, first.y, first.width, first.height).center().y()),
            kFrameSlack);
  EXPECT_TRUE(available.contains(outer));
  EXPECT_GT(h.frame().width(), available.width() * 8 / 10);
  EXPECT_GT(h.frame().height(), available.height() * 8 / 10);

  // Moved, sized, switched to tabs and closed: the next start is where this one ended.
  const QRect moved(available.x() + 30, available.y() + 20, available.width() / 2, available.height() / 2);
  h.frame().setGeometry(moved);
  h.frame().runCommand(ID_TABBED_VIEW);
  QApplication::processEvents();
  ASSERT_TRUE(h.frame().close());
  CMainFrame restarted;
  restarted.showAtKeptGeometry();
  QApplication::processEvents();
  EXPECT_EQ(restarted.geometry(), moved);
  EXPECT_TRUE(restarted.isTabbedView());
  restarted.setTabbedView(false); // as the settings were
}

TEST(Windows, PhotosOpenedTogetherAreEachFittedIntoACascadedWindowWithItsTitleBar) {
  AppHarness h;
  QSettings().remove("fitLargeImages"); // the default: on
  const std::vector<std::string> photos = fourPhotos(h);
  EXPECT_TRUE(h.app().openFiles(photos)); // as the command line opens them
  QApplication::processEvents();
  const QRect area(QPoint(0, 0), h.frame().mdiArea()->viewport()->size());
  const QList<QMdiSubWindow*> windows = h.frame().mdiArea()->subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(windows.size(), 4);
  for (int i = 0; i < 4; ++i) {
    auto* view = qobject_cast<CDibView*>(windows[i]->widget());
    SCOPED_TRACE(view->document()->title().toStdString());
    EXPECT_FALSE(windows[i]->isMaximized());
    EXPECT_TRUE(area.contains(windows[i]->geometry())); // title bar and all within the area
    EXPECT_LT(view->zoom(), 1.0);
    EXPECT_TRUE(showsWholePhoto(view));
    // The window hugs its photo: at most a few pixels of grey beside it.
    EXPECT_TRUE(view->viewport()->width() - view->contentSize().width() < 4 ||
                view->viewport()->height() - view->contentSize().height() < 4);
    if (i > 0) { // right of and below the one before
      EXPECT_GT(windows[i]->x(), windows[i - 1]->x());
      EXPECT_GT(windows[i]->y(), windows[i - 1]->y());
    }
  }
  EXPECT_TRUE(h.messages.texts().empty());
}

TEST(Windows, WhileAWindowIsMaximizedTheNextOneOpensMaximizedToo) {
  AppHarness h;
  QSettings().remove("fitLargeImages");
  const std::vector<std::string> photos = fourPhotos(h);
  ASSERT_NE(h.app().openFile(photos[0]), nullptr);
  QMdiSubWindow* first = h.frame().mdiArea()->currentSubWindow();
  first->showMaximized();
  QApplication::processEvents();
  ASSERT_NE(h.app().openFile(photos[1]), nullptr);
  QApplication::processEvents();
  QMdiSubWindow* second = h.frame().mdiArea()->currentSubWindow();
  ASSERT_NE(second, first);
  EXPECT_TRUE(second->isMaximized());
  EXPECT_EQ(second->size(), h.frame().mdiArea()->viewport()->size());
  EXPECT_TRUE(showsWholePhoto(qobject_cast<CDibView*>(second->widget())));
  // The area stays in its maximized state: the first, active again, is maximized again, its photo whole.
  h.frame().mdiArea()->setActiveSubWindow(first);
  QApplication::processEvents();
  EXPECT_TRUE(first->isMaximized());
  EXPECT_EQ(first->size(), h.frame().mdiArea()->viewport()->size());
  EXPECT_TRUE(showsWholePhoto(qobject_cast<CDibView*>(first->widget())));
}

TEST(Windows, TheTabbedViewShowsEachPhotoFittedAndIsKept) {
  AppHarness h;
  QSettings().remove("fitLargeImages");
  const std::vector<std::string> photos = fourPhotos(h);
  ASSERT_TRUE(h.app().openFiles({photos[0], photos[1]})); // opened as windows, then shown as tabs
  QAction* tabbed = h.frame().action(ID_TABBED_VIEW);
  EXPECT_FALSE(tabbed->isChecked());
  h.frame().runCommand(ID_TABBED_VIEW);
  EXPECT_TRUE(tabbed->isChecked());
  EXPECT_EQ(h.frame().mdiArea()->viewMode(), QMdiArea::TabbedView);
  EXPECT_TRUE(QSettings().value("tabbedView").toBool());
  ASSERT_TRUE(h.app().openFiles({photos[2], photos[3]})); // opened as tabs
  ASSERT_EQ(h.frame().views().size(), 4u);
  QApplication::processEvents();
  for (CDibView* view : h.frame().views()) {
    SCOPED_TRACE(view->document()->title().toStdString());
    h.frame().mdiArea()->setActiveSubWindow(windowOf(view));
    QApplication::processEvents();
    EXPECT_GE(view->viewport()->width(), h.frame().mdiArea()->viewport()->width() - 4); // the view's own frame
    EXPECT_TRUE(showsWholePhoto(view));
  }
  h.frame().runCommand(ID_TABBED_VIEW); // back to windows
  EXPECT_EQ(h.frame().mdiArea()->viewMode(), QMdiArea::SubWindowView);
  EXPECT_FALSE(QSettings().value("tabbedView").toBool());
}

// Pictures for the README and for looking at the windows (only with
// QK_SCREENSHOT_DIR set, as scripts/screenshot runs them).
TEST(Screenshot, FourPhotosAtOnceAndTheTabbedView) {
  const QString directory = qEnvironmentVariable("QK_SCREENSHOT_DIR");
  if (directory.isEmpty()) GTEST_SKIP() << "QK_SCREENSHOT_DIR is not set";
  AppHarness h;
  QSettings().remove("fitLargeImages");
  h.frame().resize(kPictureSize);
  QApplication::processEvents();
  ASSERT_TRUE(h.app().openFiles(fourPhotos(h)));
  QApplication::processEvents();
  EXPECT_TRUE(h.frame().grab().save(directory + "/four-photos.png", "PNG"));
  h.frame().runCommand(ID_TABBED_VIEW);
  QApplication::processEvents();
  EXPECT_TRUE(h.frame().grab().save(directory + "/tabbed-view.png", "PNG"));
  h.frame().setTabbedView(false);
}

} // namespace
