// SPDX-License-Identifier: MIT
// The image document: opening (grid, drop size tags, refusals), Save Frame
// As with logo and legend judged by ffmpeg, per-document drop options, and
// file names that are not UTF-8.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <sys/stat.h>

#include <cstring>

#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "gui/widgets/document_prompts.h"
#include "pixels/bitmap_loader.h"
#include "pixels/packed_bitmap.h"
#include "qt_support/document_harness.h"
#include "qt_support/gui_judges.h"
#include "support/synthetic_jpeg.h"
#include "transform/drivers.h"

namespace {

using testsupport::DocumentHarness;

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(ImageDocument, OpeningGivesTheBlockGridAndTheDropSizeTags) {
  const struct {
    const char* fixture;
    int blockWidth, blockHeight, bits;
    const char* tag;
  } cases[] = {
      {"ff420_17x17_q5.jpg", 16, 16, 24, "logo_2x2.jpg"}, {"gray_17x17.jpg", 8, 8, 8, "logo_1x1.jpg"},
      {"ff422_33x7_q4.jpg", 16, 16, 24, "logo_2x2.jpg"}, // ffmpeg writes luma 2x2, chroma 1x2
      {"ff444_17x17_q2.jpg", 8, 16, 24, "logo_1x2.jpg"}, // every component 1x2
      {"h411_64x32.jpg", 32, 8, 24, "logo_4x1.jpg"},
  };
  DocumentHarness h;
  for (const auto& c : cases) {
    CDibDoc* doc = h.open(c.fixture);
    ASSERT_NE(doc, nullptr) << c.fixture;
    EXPECT_EQ(doc->filePath().toStdString(), h.path(c.fixture));
    EXPECT_EQ(doc->m_nBlockWidth, c.blockWidth) << c.fixture;
    EXPECT_EQ(doc->m_nBlockHeight, c.blockHeight) << c.fixture;
    EXPECT_EQ(pixels::bitmapBitCount(doc->packedBitmap()), c.bits) << c.fixture;
    EXPECT_EQ(doc->title().toStdString(), c.fixture);
    EXPECT_TRUE(endsWith(gui::dropFileFor(doc->options(), 0, doc->m_nBlockWidth, doc->m_nBlockHeight), c.tag))
        << c.fixture;
    EXPECT_FALSE(doc->isModified());
  }
}

TEST(ImageDocument, CmykOpensAsColour) {
  DocumentHarness h;
  testsupport::writeFileBytes(h.path("cmyk.jpg"),
                              testsupport::flatComponentsJpeg({'C', 'M', 'Y', 'K'}, {255, 128, 0, 255}));
  CDibDoc* doc = h.openFile(h.path("cmyk.jpg"));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(pixels::bitmapBitCount(doc->packedBitmap()), 24);
  EXPECT_EQ(doc->storedRows().pixel(0, 0), qRgb(255, 128, 0));
}

TEST(ImageDocument, FilesThatCannotBeShownGiveTheirMessagesAndNoDocument) {
  const struct {
    const char* name;
    std::vector<uint8_t> content; // empty: no file at all
    std::vector<std::string> messages;
  } cases[] = {
      {"missing.jpg", {}, {"Cannot load image"}},
      {"text.jpg", {'h', 'e', 'l', 'l', 'o'}, {"Cannot load image"}},
      {"two.jpg",
       testsupport::flatComponentsJpeg({1, 2}, {10, 20}),
       {"Unsupported output color space", "Cannot load image"}},
  };
  for (const auto& c : cases) {
    DocumentHarness h;
    if (!c.content.empty()) testsupport::writeFileBytes(h.path(c.name), c.content);
    EXPECT_EQ(h.openFile(h.path(c.name)), nullptr) << c.name;
    EXPECT_EQ(h.messages.texts(), c.messages) << c.name;
    EXPECT_EQ(h.messages.shown().back().icon, platform::MessageIcon::Information);
    EXPECT_EQ(h.messages.shown().back().caption, "");
    EXPECT_EQ(h.messages.shown().front().caption, c.messages.size() > 1 ? "JPEG Error" : "");
  }
}

TEST(ImageDocument, ATopDownBitmapIsTooLarge) {
  const std::shared_ptr<CDibDoc> doc = CDibDoc::create();
  doc->makeEmpty();
  EXPECT_EQ(doc->title(), "JPG1");
  EXPECT_FALSE(doc->hasBitmap());
  platform::GlobalHandle bitmap = pixels::createBitmapBlock(4, 4, 24);
  auto* header = static_cast<uint8_t*>(platform::globalLock(bitmap));
  const int32_t topDown = -4;
  std::memcpy(header + 8, &topDown, sizeof topDown); // the height field, little-endian
  platform::globalUnlock(bitmap);
  doc->ReplaceBitmap(bitmap);
  const DocumentResult result = doc->InitBitmapData(); // told, for the window that asked to show
  EXPECT_FALSE(result.done);
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_EQ(result.messages[0].text, "Image is too large");
  EXPECT_FALSE(doc->hasBitmap());
}

// Save Frame As from the view, the messages shown over it.
bool saveFrame(CDibView* view, const std::string& path) { return gui::saveFrameTo(view, view->document(), path); }

// The file is decoded on a worker thread while the interface thread goes on
// with its events: an event posted before the open is handled before the
// open returns (it comes before the worker's "done" in the queue), which a
// decode on the interface thread could never do.
TEST(OpenFile, DecodesOffTheInterfaceThread) {
  DocumentHarness h;
  bool opened = false, handledDuringOpen = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { handledDuringOpen = !opened; }, Qt::QueuedConnection);
  CDibDoc* doc = h.open("ff420_1920x1080_photo.jpg");
  opened = true;
  QCoreApplication::processEvents();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(handledDuringOpen);
}

// Cancel in the progress dialog of a decode: the open ends not done and
// says nothing more, and the document holds no bitmap; the next open works.
TEST(OpenFile, ACancelledDecodeOpensNothing) {
  DocumentHarness h;
  const std::string photo = h.path("photo.jpg");
  testsupport::copyFixture("ff420_1920x1080_photo.jpg", photo);
  std::shared_ptr<CDibDoc> doc = CDibDoc::create();
  QString announced;
  int ended = 0;
  QObject::connect(doc.get(), &CDibDoc::openingStarted, doc.get(), [&](const QString& name) {
    announced = name;
    doc->cancelOpening(); // as the dialog's Cancel does
  });
  QObject::connect(doc.get(), &CDibDoc::openingEnded, doc.get(), [&] { ++ended; });
  const DocumentResult cancelled = doc->openFile(photo);
  EXPECT_EQ(announced, "photo.jpg");
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(cancelled.done);
  EXPECT_TRUE(cancelled.messages.empty());
  EXPECT_FALSE(doc->hasBitmap());
  EXPECT_TRUE(doc->path().empty());

  QObject::disconnect(doc.get(), &CDibDoc::openingStarted, nullptr, nullptr);
  const DocumentResult opened = doc->openFile(photo);
  EXPECT_TRUE(opened.done);
  EXPECT_TRUE(doc->hasBitmap());
  EXPECT_EQ(ended, 2);
}

// Opens a fixture, shows it and sets its frame; its view.
CDibView* openWithFrame(DocumentHarness& h, const std::string& fixture, int w, int hgt, int x, int y) {
  CDibDoc* doc = h.open(fixture);
  if (doc == nullptr) return nullptr;
  auto* view = qobject_cast<CDibView*>(h.area()->currentSubWindow()->widget());
  if (w > 0) testsupport::defineFrameThroughDialog(view, w, hgt, x, y);
  return view;
}

TEST(SaveFrameAs, TheWholeImageIsLosslessWithEveryCodingMethod) {
  for (transform::CodingMethod coding :
       {transform::CodingMethod::Huffman, transform::CodingMethod::Optimized, transform::CodingMethod::Arithmetic}) {
    DocumentHarness h;
    h.options.write.coding = coding;
    CDibView* view = openWithFrame(h, "ff420_100x75_q2.jpg", 0, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(saveFrame(view, h.path("whole.jpg")));
    EXPECT_TRUE(h.messages.texts().empty()) << int(coding);
    const testsupport::ImagePlanes source = testsupport::judgePlanes(h.path("ff420_100x75_q2.jpg"));
    const testsupport::ImagePlanes saved = testsupport::judgeWritten(h.path("whole.jpg"));
    ASSERT_EQ(saved.width, 100);
    ASSERT_EQ(saved.height, 75);
    EXPECT_TRUE(testsupport::sameRegion(saved, 0, 0, source, 0, 0, 100, 75)) << int(coding);
  }
}

TEST(SaveFrameAs, AFrameWithLogoAndLegendInItsCorners) {
  DocumentHarness h;
  // Drop files for 16x16 blocks, cut from another 4:2:0 image (other tables).
  ASSERT_EQ(mkdir(h.path("drop").c_str(), 0700), 0);
  testsupport::copyFixture("stb420_100x75_q50.jpg", h.path("other.jpg"));
  ASSERT_EQ(
      transform::cropJpegFile(h.path("other.jpg").c_str(), h.path("drop/logo_2x2.jpg").c_str(), {0, 0, 32, 16}, "",
                              transform::WriteOptions{.coding = transform::CodingMethod::Huffman,
                                                      .copyMode = transform::MarkerCopyMode::CopyNone}),
      1);
  ASSERT_EQ(
      transform::cropJpegFile(h.path("other.jpg").c_str(), h.path("drop/legend2_2x2.jpg").c_str(), {48, 32, 16, 16}, "",
                              transform::WriteOptions{.coding = transform::CodingMethod::Huffman,
                                                      .copyMode = transform::MarkerCopyMode::CopyNone}),
      1);
  CDibView* view = openWithFrame(h, "ff420_100x75_q2.jpg", 64, 48, 16, 16);
  ASSERT_NE(view, nullptr);
  view->document()->toggleDropLogo();
  view->document()->setDropLegend(2);
  EXPECT_TRUE(saveFrame(view, h.path("frame.jpg")));
  ASSERT_TRUE(h.messages.texts().empty());

  const testsupport::ImagePlanes saved = testsupport::judgeWritten(h.path("frame.jpg"));
  const testsupport::ImagePlanes source = testsupport::judgePlanes(h.path("ff420_100x75_q2.jpg"));
  ASSERT_EQ(saved.width, 64);
  ASSERT_EQ(saved.height, 48);
  EXPECT_TRUE(testsupport::sameRegion(saved, 0, 0, source, 16, 16, 64, 32));   // above the drops
  EXPECT_TRUE(testsupport::sameRegion(saved, 32, 32, source, 48, 48, 16, 16)); // between them
  EXPECT_TRUE(
      testsupport::sameRegion(saved, 0, 32, testsupport::judgePlanes(h.path("drop/logo_2x2.jpg")), 0, 0, 32, 16));
  EXPECT_TRUE(
      testsupport::sameRegion(saved, 48, 32, testsupport::judgePlanes(h.path("drop/legend2_2x2.jpg")), 0, 0, 16, 16));
}

TEST(SaveFrameAs, AMissingLogoLeavesNoFileAtANewDestination) {
  DocumentHarness h("OptimizeCoding = 1\r\nCopyOption = 2\r\nDropLogo = 1\r\n");
  CDibView* view = openWithFrame(h, "ff420_100x75_q2.jpg", 32, 32, 0, 0);
  ASSERT_NE(view, nullptr);
  const std::vector<std::string> before = h.dir().entries();
  EXPECT_FALSE(saveFrame(view, h.path("frame.jpg")));
  // The reason, in the system's words, with an error icon.
  ASSERT_EQ(h.messages.texts().size(), 1u);
  const std::string text = h.messages.texts()[0];
  EXPECT_EQ(text.rfind("Cannot save image:\n", 0), 0u) << text;
  EXPECT_NE(text.find("logo_2x2.jpg: Cannot open input file: No such file or directory"), std::string::npos) << text;
  EXPECT_EQ(h.messages.shown()[0].icon, platform::MessageIcon::Error);
  EXPECT_EQ(h.dir().entries(), before); // neither the destination nor any work file
}

TEST(SaveFrameAs, OntoTheDocumentsOwnFile) {
  DocumentHarness h;
  CDibView* view = openWithFrame(h, "ff420_100x75_q2.jpg", 48, 32, 16, 16);
  ASSERT_NE(view, nullptr);
  CDibDoc* doc = view->document();
  const std::string own = h.path("ff420_100x75_q2.jpg");
  const std::vector<uint8_t> original = testsupport::readFileBytes(own);

  // Failure (the logo file is missing): the file stays byte for byte.
  doc->m_bDropLogo = 1;
  EXPECT_FALSE(saveFrame(view, own));
  EXPECT_EQ(testsupport::readFileBytes(own), original);
  ASSERT_EQ(h.messages.texts().size(), 1u);
  EXPECT_EQ(h.messages.texts()[0].rfind("Cannot save image:\n", 0), 0u) << h.messages.texts()[0];

  // Success: the file becomes its frame.
  doc->m_bDropLogo = 0;
  EXPECT_TRUE(saveFrame(view, own));
  const std::string sourceCopy = h.path("source.jpg");
  testsupport::writeFileBytes(sourceCopy, original);
  const testsupport::ImagePlanes saved = testsupport::judgeWritten(own);
  ASSERT_EQ(saved.width, 48);
  EXPECT_TRUE(testsupport::sameRegion(saved, 0, 0, testsupport::judgePlanes(sourceCopy), 16, 16, 48, 32));
}

// A file whose name is not UTF-8 (a Latin-1 "é") opens, is titled as Qt
// shows it, and its frame is saved, also under such a name.
TEST(ImageDocument, FileNamesThatAreNotUtf8OpenAndSave) {
  DocumentHarness h;
  const std::string name = "caf\xe9.jpg", saved = h.path("fr\xe9me.jpg");
  testsupport::copyFixture("ff420_100x75_q2.jpg", h.path(name));
  CDibDoc* doc = h.openFile(h.path(name));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->path(), h.path(name)); // the file system's bytes, kept
  EXPECT_EQ(doc->title(), QString("caf\uFFFD.jpg"));
  auto* view = qobject_cast<CDibView*>(h.area()->currentSubWindow()->widget());
  testsupport::defineFrameThroughDialog(view, 48, 32, 16, 16);
  ASSERT_TRUE(saveFrame(view, saved));
  EXPECT_TRUE(h.messages.texts().empty());
  const testsupport::ImagePlanes frame = testsupport::judgeWritten(saved);
  ASSERT_EQ(frame.width, 48);
  ASSERT_EQ(frame.height, 32);
  EXPECT_TRUE(testsupport::sameRegion(
      frame, 0, 0, testsupport::judgePlanes(testsupport::fixturePath("ff420_100x75_q2.jpg")), 16, 16, 48, 32));
}

} // namespace
