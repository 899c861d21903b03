// SPDX-License-Identifier: MIT
// Orientation in the desktop program, with the real widgets: a photo whose
// Exif tag says "turn 90°" opens upright; turning it and saving a dragged
// frame writes exactly the upright region (ffmpeg judges), with tag 1 and an
// upright thumbnail; a project of frames in three orientations joins them
// upright, and a frame turned in the frame list is joined turned.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <string>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "app_support/app_harness.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"
#include "support/exif_writer.h"
#include "support/jpeg_coefficients.h"
#include "support/jpeg_judges.h"
#include "support/jpeg_writer.h"
#include "support/synthetic_jpeg.h"
#include "transform/exif.h"
#include "transform/orientation.h"

namespace {

using testsupport::AppHarness;
using testsupport::ImagePlanes;

// A grey photo of 61 x 45 pixels (partial blocks on both axes) whose every
// 8 x 8 block is flat at its own level, brighter to the right and down: no
// two blocks alike, so any turn or mirror shows. Its Exif tag is 6 (shown
// turned 90° clockwise) and it carries a thumbnail.
constexpr int kWidth = 61, kHeight = 45, kColumns = 8, kRows = 6;
int blockLevel(int column, int row) { return 20 + 25 * column + 5 * row; }

std::vector<uint8_t> turnedPhoto() {
  testsupport::CoefImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.baseline = true;
  testsupport::CoefComponent c;
  c.id = 1;
  c.widthInBlocks = c.arrayWidth = kColumns;
  c.heightInBlocks = c.arrayHeight = kRows;
  c.quant.fill(1);
  c.hasQuant = true;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      testsupport::Block b{};
      b[0] = int16_t((blockLevel(column, row) - 128) * 8); // DC of a flat block at that level (T.81 A.3.3)
      c.blocks.push_back(b);
    }
  image.components.push_back(c);
  testsupport::ExifSpec exif;
  exif.orientation = 6;
  exif.thumbnail = testsupport::flatGrayJpeg(16, 8);
  return testsupport::insertApp1(testsupport::writeCoefImage(image, {}), testsupport::makeExif(exif));
}

// The level a shown pixel of the photo has in orientation `o`.
int shownLevel(transform::Orientation o, int x, int y) {
  const transform::ImagePoint s = transform::OrientedImage{o, kWidth, kHeight}.storedPixel({x, y});
  return blockLevel(s.x / 8, s.y / 8);
}

// Every luma sample of the w x h region at (ox, oy) of `out` is the shown
// pixel of the photo at frame (fx, fy) + the same offset.
::testing::AssertionResult showsUpright(const ImagePlanes& out, int ox, int oy, transform::Orientation o,
                                        const transform::FrameRect& f) {
  if (out.planes.empty()) return ::testing::AssertionFailure() << "no planes";
  for (int v = 0; v < f.height; ++v)
    for (int u = 0; u < f.width; ++u)
      if (out.planes[0].at(ox + u, oy + v) != shownLevel(o, f.x + u, f.y + v))
        return ::testing::AssertionFailure() << "at " << u << "," << v << ": " << int(out.planes[0].at(ox + u, oy + v))
                                             << " instead of " << shownLevel(o, f.x + u, f.y + v);
  return ::testing::AssertionSuccess();
}

CDibView* openPhoto(AppHarness& h) {
  testsupport::writeFileBytes(h.path("photo.jpg"), turnedPhoto());
  if (h.app().openFile(h.path("photo.jpg")) == nullptr) return nullptr;
  QApplication::processEvents();
  return h.activeView();
}

QString orientationPane(AppHarness& h) { return h.frame().statusBar()->findChild<QLabel*>("orientationPane")->text(); }

TEST(Orientation, APhotoTaggedTurnedOpensUpright) {
  AppHarness h;
  CDibView* view = openPhoto(h);
  ASSERT_NE(view, nullptr);
  CDibDoc* doc = view->document();
  EXPECT_EQ(doc->orientation(), transform::TransformRot90);
  EXPECT_EQ(doc->m_nImageWidth, kHeight); // shown upright: taller than wide
  EXPECT_EQ(doc->m_nImageHeight, kWidth);
  EXPECT_EQ(orientationPane(h), "90°");
  // The painted pixels: the stored top-left block is at the top right now,
  // the stored top-right block at the bottom right.
  const QImage painted = testsupport::paintedView(view);
  for (auto [x, y] : {std::pair{42, 2}, {42, 58}, {10, 2}, {20, 30}})
    EXPECT_NEAR(qGray(painted.pixel(x, y)), shownLevel(transform::TransformRot90, x, y), 1) << x << "," << y;
  EXPECT_EQ(qGray(painted.pixel(42, 2)), blockLevel(0, 0));
  EXPECT_EQ(qGray(painted.pixel(42, 58)), blockLevel(7, 0));
  // The whole-image frame leaves out the stored bottom row's partial blocks, now at the left.
  EXPECT_EQ(view->editor().frameText(), " 40x61+5+0");
  // Copy offers what is shown: the upright image.
  h.frame().runCommand(ID_EDIT_COPY);
  const QImage copied = QImage::fromData(QApplication::clipboard()->mimeData()->data("image/png"), "PNG");
  ASSERT_EQ(copied.size(), QSize(kHeight, kWidth));
  EXPECT_EQ(qGray(copied.pixel(42, 2)), blockLevel(0, 0));
  EXPECT_EQ(qGray(copied.pixel(42, 58)), blockLevel(7, 0));
  // For a person to look at (QK_SCREENSHOT_DIR): the grid from the right, the hatched column at the left.
  const QString directory = qEnvironmentVariable("QK_SCREENSHOT_DIR");
  if (!directory.isEmpty()) {
    h.frame().runCommand(ID_BLOCK_GRID);
    h.frame().resize(700, 700);
    view->parentWidget()->resize(320, 560);
    for (int i = 0; i < 4; ++i) view->zoomIn(); // 400%
    testsupport::dragInView(view, QPoint(60, 60), QPoint(130, 200));
    h.frame().grab().save(directory + "/oriented-grid.png", "PNG");
    h.frame().runCommand(ID_BLOCK_GRID);
    view->zoomActual();
  }

  // Without "Apply Exif Orientation" the same file opens as stored; the setting is kept.
  h.frame().runCommand(ID_APPLY_EXIF_ORIENTATION);
  EXPECT_FALSE(h.app().applyExifOrientation());
  h.frame().closeDocument(doc);
  testsupport::flushDeletes();
  CDibView* stored = openPhoto(h);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->document()->orientation(), transform::TransformNone);
  EXPECT_EQ(orientationPane(h), "0°");
  h.frame().runCommand(ID_APPLY_EXIF_ORIENTATION);
}

TEST(Orientation, RotateRightThenSaveFrameAsWritesTheUprightRegion) {
  AppHarness h;
  CDibView* view = openPhoto(h);
  ASSERT_NE(view, nullptr);
  h.frame().runCommand(ID_ROTATE_RIGHT); // 90° + 90°
  ASSERT_EQ(view->document()->orientation(), transform::TransformRot180);
  EXPECT_EQ(orientationPane(h), "180°");
  // Both axes mirrored: the grid starts 5 pixels in, and the far edges end on it.
  testsupport::dragInView(view, QPoint(12, 10), QPoint(40, 30));
  const transform::FrameRect f = view->editor().frame();
  EXPECT_EQ(f, (transform::FrameRect{5, 5, 40, 32}));
  h.saveAnswers.push_back(QString::fromStdString(h.path("frame.jpg")));
  h.frame().runCommand(ID_FILE_SAVE_COPY_AS);
  const ImagePlanes out = testsupport::judgeWritten(h.path("frame.jpg"));
  ASSERT_EQ(out.width, f.width);
  ASSERT_EQ(out.height, f.height);
  EXPECT_TRUE(showsUpright(out, 0, 0, transform::TransformRot180, f));

  // Tag 1, and a thumbnail of the frame as it is shown: wider than high, its brightest corner where the frame's is.
  const std::vector<uint8_t> saved = testsupport::readFileBytes(h.path("frame.jpg"));
  const auto payloads = testsupport::exifPayloads(saved);
  ASSERT_EQ(payloads.size(), 1u);
  const transform::ExifInfo exif = transform::readExif(payloads[0].data(), payloads[0].size());
  EXPECT_EQ(exif.orientation, 1);
  ASSERT_NE(exif.thumbnailLength, 0u);
  const testsupport::StbImage thumb = testsupport::stbDecode(std::vector<uint8_t>(
      payloads[0].begin() + exif.thumbnailOffset, payloads[0].begin() + exif.thumbnailOffset + exif.thumbnailLength));
  ASSERT_FALSE(thumb.pixels.empty());
  EXPECT_GT(thumb.width, thumb.height);
  auto thumbAt = [&thumb](int x, int y) { return thumb.pixels[size_t(y * thumb.width + x) * size_t(thumb.channels)]; };
  // Rotated 180°, the frame is darkest at its bottom right and brightest at its top left.
  EXPECT_GT(thumbAt(0, 0), thumbAt(thumb.width - 1, thumb.height - 1) + 60);
}

TEST(Orientation, AProjectOfFramesInThreeOrientationsJoinsThemUpright) {
  AppHarness h;
  CDibView* view = openPhoto(h);
  ASSERT_NE(view, nullptr);
  struct Added {
    transform::Orientation orientation;
    transform::FrameRect frame;
  };
  std::vector<Added> added;
  // 90° (the tag's), then 180°, then 180° mirrored left to right: each with a 24 x 16 frame.
  for (int command : {0, int(ID_ROTATE_RIGHT), int(ID_FLIP_HORIZONTAL)}) {
    if (command != 0) h.frame().runCommand(command);
    testsupport::defineFrameThroughDialog(view, 24, 16, 16, 16);
    added.push_back({view->document()->orientation(), view->editor().frame()});
    testsupport::whenModal([](QWidget* d) { QMetaObject::invokeMethod(d, "accept"); }); // Add Frame: OK
    h.frame().runCommand(ID_ADD_FRAME);
  }
  ASSERT_EQ(h.app().m_frameList.count(), 3);
  EXPECT_EQ(added[0].orientation, transform::TransformRot90);
  EXPECT_EQ(added[1].orientation, transform::TransformRot180);
  EXPECT_EQ(added[2].orientation, transform::TransformFlipV);
  EXPECT_EQ(h.app().m_frameList.rowTexts(1)[2],
            "24x16+" + std::to_string(added[1].frame.x) + "+" + std::to_string(added[1].frame.y) + " 180°");

  h.app().m_layout.columns = 3;
  h.app().m_layout.rows = 1;
  h.app().m_layout.spacingH = h.app().m_layout.spacingV = 8;
  testsupport::whenModal([](QWidget* d) { QMetaObject::invokeMethod(d, "accept"); }); // the layout: as it is
  h.saveAnswers.push_back(QString::fromStdString(h.path("project.jpg")));
  h.frame().runCommand(ID_SAVE_PROJECT);
  const ImagePlanes out = testsupport::judgeWritten(h.path("project.jpg"));
  ASSERT_EQ(out.width, 3 * 24 + 2 * 8);
  for (size_t i = 0; i < added.size(); ++i)
    EXPECT_TRUE(showsUpright(out, int(i) * (24 + 8), 0, added[i].orientation, added[i].frame)) << i;
}

// Rotate Right in the frame list turns a project frame with its picture:
// the joined output holds that part of the photo turned a further quarter,
// sample for sample as ffmpeg decodes it.
TEST(Orientation, AFrameTurnedInTheFrameListIsJoinedTurned) {
  AppHarness h;
  CDibView* view = openPhoto(h); // shown turned 90° by its tag
  ASSERT_NE(view, nullptr);
  testsupport::defineFrameThroughDialog(view, 24, 16, 16, 16);
  testsupport::whenModal([](QWidget* d) { QMetaObject::invokeMethod(d, "accept"); }); // Add Frame: OK
  h.frame().runCommand(ID_ADD_FRAME);
  ASSERT_EQ(h.app().m_frameList.count(), 1);
  const transform::FrameRecord added = h.app().m_frameList.entry(0).frame;
  ASSERT_EQ(added.orientation, transform::TransformRot90);

  testsupport::whenModal([](QWidget* d) {
    d->findChild<QTableWidget*>("frames")->selectRow(0);
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == "Rotate Right") testsupport::click(b);
    QMetaObject::invokeMethod(d, "accept");
  });
  h.frame().runCommand(ID_SHOW_FRAME_LIST);
  const transform::FrameRecord turned = h.app().m_frameList.entry(0).frame;
  EXPECT_EQ(turned.orientation, transform::TransformRot180);
  EXPECT_EQ(turned.region.width, added.region.height);
  EXPECT_EQ(turned.region.height, added.region.width);
  // The same part of the photo: the stored pixels the added frame covered, and no more than the grid asks.
  const transform::FrameRect before = added.image().storedRect(added.region);
  const transform::FrameRect after = turned.image().storedRect(turned.region);
  EXPECT_EQ(after, before);

  h.app().m_layout.columns = h.app().m_layout.rows = 1;
  h.app().m_layout.spacingH = h.app().m_layout.spacingV = 0;
  testsupport::whenModal([](QWidget* d) { QMetaObject::invokeMethod(d, "accept"); }); // the layout: as it is
  h.saveAnswers.push_back(QString::fromStdString(h.path("turned.jpg")));
  h.frame().runCommand(ID_SAVE_PROJECT);
  EXPECT_TRUE(h.messages.texts().empty());
  const ImagePlanes out = testsupport::judgeWritten(h.path("turned.jpg"));
  ASSERT_EQ(out.width, turned.region.width);
  ASSERT_EQ(out.height, turned.region.height);
  EXPECT_TRUE(showsUpright(out, 0, 0, turned.orientation, turned.region));
}

} // namespace
