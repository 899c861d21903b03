// SPDX-License-Identifier: MIT
// The editing flow through the program's commands with the real widgets:
// Undo and Redo of a drag, a Define Frame and a turn; a ratio chosen over a
// drawn frame; Save Frame without a dialog; a folder of photos one after
// another with Keep Frame, each saved frame judged by ffmpeg; a pasted
// image saved through the pixel encoder, judged by stb_image.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>
#include <QStatusBar>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "app_support/app_harness.h"
#include "gui/frame_ratio.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"
#include "support/jpeg_judges.h"
#include "support/test_files.h"
#include "transform/drivers.h"

namespace {

using testsupport::AppHarness;
using testsupport::documentFrame;

// A view of a 400 x 300 grey canvas made from `fixture`, 150 x 120 pixels
// large, scrolled to `scroll`.
CDibView* openCanvas(AppHarness& h, const std::string& fixture, QPoint scroll) {
  testsupport::copyFixture(fixture, h.path("source.jpg"));
  const std::string path = h.path("canvas.jpg");
  if (transform::cropJpegFile(h.path("source.jpg").c_str(), path.c_str(), {0, 0, 400, 300}, "",
                              transform::WriteOptions{.coding = transform::CodingMethod::Huffman,
                                                      .copyMode = transform::MarkerCopyMode::CopyNone}) != 1)
    return nullptr;
  if (h.app().openFile(path) == nullptr) return nullptr;
  CDibView* view = h.activeView();
  testsupport::showViewScrolled(view, QSize(150, 120), scroll);
  return view;
}

// A drag between two image points.
void drag(CDibView* view, QPoint from, QPoint to) {
  const QPoint scroll(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
  testsupport::dragInView(view, from - scroll, to - scroll);
}

// Undo and Redo take back and do again a drag, a Define Frame and a turn,
// the Edit menu naming each.
TEST(EditFlow, UndoAndRedoOfADragADefineFrameAndATurn) {
  AppHarness h;
  CDibView* view = openCanvas(h, "ff420_100x75_q2.jpg", QPoint(20, 10));
  ASSERT_NE(view, nullptr);
  QAction* undo = h.frame().action(ID_EDIT_UNDO);
  QAction* redo = h.frame().action(ID_EDIT_REDO);
  EXPECT_FALSE(undo->isEnabled());
  drag(view, {37, 21}, {70, 40});
  testsupport::defineFrameThroughDialog(view, 64, 48, 96, 80);
  h.frame().runCommand(ID_ROTATE_RIGHT);
  CDibDoc* doc = view->document();
  ASSERT_EQ(doc->orientation(), transform::TransformRot90);
  const std::string turned = documentFrame(view);
  const struct {
    int command;
    std::string frame, undoText, redoText;
    transform::Orientation orientation;
  } steps[] = {
      {ID_EDIT_UNDO, "64x48+96+80", "&Undo Define Frame", "&Redo Rotate Right", transform::TransformNone},
      {ID_EDIT_UNDO, "48x32+32+16", "&Undo New Frame", "&Redo Define Frame", transform::TransformNone},
      {ID_EDIT_UNDO, "400x300+0+0", "&Undo", "&Redo New Frame", transform::TransformNone},
      {ID_EDIT_REDO, "48x32+32+16", "&Undo New Frame", "&Redo Define Frame", transform::TransformNone},
      {ID_EDIT_REDO, "64x48+96+80", "&Undo Define Frame", "&Redo Rotate Right", transform::TransformNone},
      {ID_EDIT_REDO, turned, "&Undo Rotate Right", "&Redo", transform::TransformRot90},
  };
  EXPECT_EQ(undo->text(), "&Undo Rotate Right");
  for (const auto& s : steps) {
    h.frame().runCommand(s.command);
    EXPECT_EQ(documentFrame(view), s.frame) << s.undoText;
    EXPECT_EQ(doc->orientation(), s.orientation) << s.undoText;
    EXPECT_EQ(undo->text().toStdString(), s.undoText);
    EXPECT_EQ(redo->text().toStdString(), s.redoText);
    EXPECT_EQ(h.frame().framePaneText().toStdString(), " " + s.frame);
  }
  // Undo is ready for its shortcut right after a drag, with no menu shown.
  drag(view, {37, 21}, {70, 40});
  ASSERT_TRUE(undo->isEnabled());
  undo->trigger();
  EXPECT_EQ(documentFrame(view), turned);
}

// Choosing a ratio fits the frame on screen to it: exact where the grid allows.
TEST(EditFlow, ChoosingARatioFitsTheDrawnFrame) {
  AppHarness h;
  CDibView* view = openCanvas(h, "ff420_100x75_q2.jpg", QPoint(0, 0));
  ASSERT_NE(view, nullptr);
  const struct {
    bool snap;
    const char* key;
  } cases[] = {{true, "3:2"}, {false, "3:2"}, {true, "1:1"}, {false, "16:9"}};
  for (const auto& c : cases) {
    if ((h.app().m_bEndpointSnap != 0) != c.snap) h.frame().runCommand(ID_ENDPOINT_SNAP);
    h.app().setFrameRatio("free");
    view->placeFrame({32, 16, 160, 160});
    h.app().setFrameRatio(c.key);
    const CDibDoc* d = view->document();
    const gui::FrameRatio r = *gui::parseRatio(c.key);
    EXPECT_EQ(int64_t{d->m_frame.width} * r.height, int64_t{d->m_frame.height} * r.width)
        << c.key << " snap " << c.snap << ": " << documentFrame(view);
    EXPECT_EQ(d->m_frame.x % 16, 0);
    EXPECT_EQ(d->m_frame.y % 16, 0);
    if (c.snap) {
      EXPECT_EQ(d->m_frame.width % 16, 0) << documentFrame(view);
      EXPECT_EQ(d->m_frame.height % 16, 0) << documentFrame(view);
    }
    EXPECT_EQ(h.frame().framePaneText().toStdString().find('~'), std::string::npos) << c.key;
  }
  h.app().setFrameRatio("free");
}

// Save Frame As remembers its folder; Save Frame then writes the next free
// name there without a dialog and says so.
TEST(EditFlow, SaveFrameWritesTheNextFreeNameWithoutADialog) {
  AppHarness h;
  CDibView* view = openCanvas(h, "ff420_100x75_q2.jpg", QPoint(0, 0));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(::mkdir(h.path("frames").c_str(), 0700), 0);
  drag(view, {37, 21}, {70, 40});
  ASSERT_EQ(documentFrame(view), "48x32+32+16");
  h.saveAnswers.push_back(QString::fromStdString(h.path("frames/dragged.jpg")));
  h.frame().runCommand(ID_FILE_SAVE_COPY_AS);
  const testsupport::ImagePlanes saved = testsupport::judgeWritten(h.path("frames/dragged.jpg"));
  ASSERT_EQ(saved.width, 48);
  EXPECT_TRUE(testsupport::sameRegion(saved, 0, 0, testsupport::judgePlanes(h.path("canvas.jpg")), 32, 16, 48, 32));
  for (const char* name : {"canvas_48x32.jpg", "canvas_48x32-2.jpg"}) {
    h.frame().runCommand(ID_FILE_SAVE_FRAME);
    EXPECT_EQ(h.frame().statusBar()->currentMessage().toStdString(), std::string("Frame saved as ") + name);
    const testsupport::ImagePlanes quick = testsupport::judgeWritten(h.path(std::string("frames/") + name));
    EXPECT_TRUE(testsupport::sameRegion(quick, 0, 0, saved, 0, 0, 48, 32)) << name;
  }
  EXPECT_TRUE(h.saveAnswers.empty()); // no dialog asked
}

// A folder of five photos one after another in natural name order, the
// frame kept and saved from each; an unsaved frame is asked about first.
TEST(EditFlow, NextPhotoThroughAFolderWithKeepFrame) {
  AppHarness h;
  testsupport::copyFixture("ff420_100x75_q2.jpg", h.path("source.jpg"));
  ASSERT_EQ(::mkdir(h.path("photos").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(h.path("frames").c_str(), 0700), 0);
  // Written out of order; each of its own width tells which is shown.
  const std::pair<const char*, int> photos[] = {{"p10", 64}, {"p2", 96}, {"p20", 48}, {"p1", 100}, {"p3", 80}};
  for (const auto& [name, width] : photos)
    ASSERT_EQ(
        transform::cropJpegFile(h.path("source.jpg").c_str(), h.path(std::string("photos/") + name + ".jpg").c_str(),
                                {0, 0, width, 75}, "", transform::WriteOptions{}),
        1);
  ASSERT_NE(h.app().openFile(h.path("photos/p1.jpg")), nullptr);
  CDibView* view = h.activeView();
  h.frame().runCommand(ID_KEEP_FRAME);
  ASSERT_TRUE(h.frame().action(ID_KEEP_FRAME)->isChecked());
  testsupport::defineFrameThroughDialog(view, 32, 32, 16, 16);

  // Unsaved: the question comes first, and No stays with this photo.
  h.messages.answers().push_back(platform::MessageAnswer::No);
  h.frame().runCommand(ID_NEXT_PHOTO);
  ASSERT_EQ(h.messages.shown().size(), 1u);
  EXPECT_EQ(view->document()->m_nImageWidth, 100);

  h.saveAnswers.push_back(QString::fromStdString(h.path("frames/first.jpg")));
  const std::pair<const char*, int> order[] = {{"p1", 100}, {"p2", 96}, {"p3", 80}, {"p10", 64}, {"p20", 48}};
  for (const auto& [name, width] : order) {
    const std::string photo = h.path(std::string("photos/") + name + ".jpg");
    EXPECT_EQ(view->document()->path(), photo);
    EXPECT_EQ(view->document()->m_nImageWidth, width);
    EXPECT_EQ(documentFrame(view), "32x32+16+16") << name;
    h.frame().runCommand(ID_FILE_SAVE_FRAME); // the first through the dialog, then in its folder
    const std::string saved =
        name == std::string("p1") ? h.path("frames/first.jpg") : h.path(std::string("frames/") + name + "_32x32.jpg");
    const testsupport::ImagePlanes frame = testsupport::judgeWritten(saved);
    EXPECT_TRUE(testsupport::sameRegion(frame, 0, 0, testsupport::judgePlanes(photo), 16, 16, 32, 32)) << name;
    h.frame().runCommand(ID_NEXT_PHOTO);
  }
  EXPECT_EQ(h.frame().statusBar()->currentMessage(), "No photo after this one in its folder");
  EXPECT_EQ(view->document()->m_nImageWidth, 48);
  h.frame().runCommand(ID_PREVIOUS_PHOTO);
  EXPECT_EQ(view->document()->m_nImageWidth, 64);
  EXPECT_EQ(h.messages.shown().size(), 1u); // saved frames ask nothing
}

// The peak signal-to-noise ratio, in dB, of stb_image's decode of `path`
// against the w x h region at (x, y) of `image`, over R, G and B.
double psnrAgainst(const std::string& path, const QImage& image, int x, int y, int w, int h) {
  const testsupport::StbImage decoded = testsupport::stbDecode(testsupport::readFileBytes(path));
  EXPECT_EQ(decoded.width, w);
  EXPECT_EQ(decoded.height, h);
  EXPECT_EQ(decoded.channels, 3);
  if (decoded.width != w || decoded.height != h || decoded.channels != 3) return 0;
  double squares = 0;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const QRgb want = image.pixel(x + col, y + row);
      const uint8_t* got = &decoded.pixels[(size_t(row) * size_t(w) + size_t(col)) * 3];
      for (const auto& [a, b] : {std::pair{qRed(want), got[0]}, {qGreen(want), got[1]}, {qBlue(want), got[2]}})
        squares += double(a - b) * double(a - b);
    }
  const double mse = squares / (3.0 * w * h);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Paste opens the clipboard's image (a QImage's pixels) in a new window,
// the photo left as it was; its frames are saved through the pixel encoder
// at the quality of the preferences: judged by stb_image against the
// clipboard's pixels.
TEST(EditFlow, APastedImageIsSavedThroughThePixelEncoder) {
  AppHarness h;
  ASSERT_NE(h.open("ff420_64x48_rst.jpg"), nullptr);
  CDibDoc* photo = h.activeView()->document();
  QImage image(61, 45, QImage::Format_RGB32); // smooth shading with a sharp square, as screenshots have
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, x >= 20 && x < 36 && y >= 12 && y < 28 ? qRgb(220, 40, 40) : qRgb(4 * x, 5 * y, 128));
  QApplication::clipboard()->setImage(image);
  h.frame().updateCommands();
  ASSERT_TRUE(h.frame().action(ID_EDIT_PASTE)->isEnabled());
  h.frame().runCommand(ID_EDIT_PASTE);
  CDibView* view = h.activeView();
  CDibDoc* pasted = view->document();
  ASSERT_NE(pasted, photo);
  EXPECT_TRUE(pasted->title().startsWith("Pasted "));
  EXPECT_FALSE(photo->isPasted());
  EXPECT_FALSE(h.frame().action(ID_ADD_FRAME)->isEnabled()); // no file to record

  // The whole image at the default quality, then a frame of it.
  EXPECT_EQ(pasted->options().pasteQuality, 90);
  h.saveAnswers.push_back(QString::fromStdString(h.path("whole.jpg")));
  h.frame().runCommand(ID_FILE_SAVE_COPY_AS);
  ASSERT_FALSE(h.proposedSavePaths.empty());
  EXPECT_TRUE(h.proposedSavePaths.back().endsWith(pasted->title() + "_61x45.jpg"))
      << h.proposedSavePaths.back().toStdString();
  const double whole = psnrAgainst(h.path("whole.jpg"), image, 0, 0, 61, 45);
  EXPECT_GT(whole, 35) << "PSNR " << whole;
  EXPECT_FALSE(pasted->isModified()); // saved: closing asks nothing

  view->placeFrame({16, 8, 40, 32});
  view->activate(); // hands the frame to the document, as a click on the window would
  h.saveAnswers.push_back(QString::fromStdString(h.path("frame.jpg")));
  h.frame().runCommand(ID_FILE_SAVE_COPY_AS);
  const double framed = psnrAgainst(h.path("frame.jpg"), image, 16, 8, 40, 32);
  EXPECT_GT(framed, 35) << "PSNR " << framed;

  // A lower quality from the preferences: a smaller file, further from the pixels.
  h.app().setPasteQuality(20);
  EXPECT_EQ(pasted->options().pasteQuality, 20);
  h.saveAnswers.push_back(QString::fromStdString(h.path("low.jpg")));
  h.frame().runCommand(ID_FILE_SAVE_COPY_AS);
  const double low = psnrAgainst(h.path("low.jpg"), image, 16, 8, 40, 32);
  EXPECT_LT(low, framed);
  EXPECT_GT(low, 20) << "PSNR " << low;
  EXPECT_LT(testsupport::readFileBytes(h.path("low.jpg")).size(),
            testsupport::readFileBytes(h.path("frame.jpg")).size());
}

} // namespace
