// SPDX-License-Identifier: MIT
// Redaction in the desktop program: Image > Redact Frame twice, the regions
// painted flat grey where they will be written, Undo and Redo of them, the
// Redactions list's Remove (undone too), and Save Frame As and Save Project
// writing them, judged by ffmpeg: mid grey over each region's blocks,
// every other sample as the frame saved without them. And the Preferences
// option that leaves the GPS position out of saved files.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>

#include <algorithm>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "app_support/app_harness.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"
#include "support/exif_writer.h"
#include "support/metadata_reader.h"

namespace {

using testsupport::AppHarness;
using transform::FrameRect;

constexpr int kMidLevel = 128;                          // a grey redaction's level in every plane
constexpr const char* kPhoto = "ff420_227x149_q31.jpg"; // 16x16 blocks
constexpr FrameRect kFrame{16, 16, 176, 112};           // the frame saved
const std::vector<FrameRect> kRegions = {{32, 16, 20, 30},
                                         {128, 80, 30, 12}}; // what is redacted (frames start on the grid)
const std::vector<FrameRect> kFilled = {{32, 16, 32, 32}, {128, 80, 32, 16}}; // their blocks

QPushButton* button(QWidget* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}

void defineFrame(CDibView* view, const FrameRect& r) {
  testsupport::defineFrameThroughDialog(view, r.width, r.height, r.x, r.y);
}

// Save Frame As of `frame` onto `name` in the harness folder.
void saveFrame(AppHarness& h, const FrameRect& frame, const std::string& name) {
  defineFrame(h.activeView(), frame);
  h.saveAnswers.push_back(QString::fromStdString(h.path(name)));
  h.frame().runCommand(ID_FILE_SAVE_COPY_AS);
}

// The filled blocks in the pixels of the saved frame.
std::vector<FrameRect> filledInFrame() {
  std::vector<FrameRect> placed;
  for (FrameRect r : kFilled) placed.push_back({r.x - kFrame.x, r.y - kFrame.y, r.width, r.height});
  return placed;
}

// ffmpeg's judgement of a saved frame: grey over the filled blocks, the
// plain frame's samples everywhere else.
void expectRedacted(const testsupport::ImagePlanes& out, const testsupport::ImagePlanes& plain) {
  for (const FrameRect& r : filledInFrame())
    EXPECT_TRUE(testsupport::uniformRegion(out, r.x, r.y, r.width, r.height, kMidLevel)) << regionText(r);
  EXPECT_TRUE(testsupport::sameOutside(out, plain, filledInFrame()));
}

// The colour the view paints at the middle of image rectangle `r` (at actual size, unscrolled).
QColor paintedAt(CDibView* view, const FrameRect& r) {
  return testsupport::paintedView(view).pixelColor(r.x + r.width / 2, r.y + r.height / 2);
}

TEST(RedactionInTheProgram, TwoRegionsAreShownUndoneAndWrittenIntoTheFrameAndTheProject) {
  AppHarness h;
  CDibDoc* doc = h.open(kPhoto);
  ASSERT_NE(doc, nullptr);
  CDibView* view = h.activeView();
  view->zoomActual();
  saveFrame(h, kFrame, "plain.jpg");
  const QColor before = paintedAt(view, kFilled[0]);

  for (const FrameRect& region : kRegions) {
    defineFrame(view, region);
    h.frame().runCommand(ID_REDACT_FRAME);
  }
  EXPECT_EQ(doc->redactions(), kRegions);
  EXPECT_EQ(paintedAt(view, kFilled[0]), QColor(kMidLevel, kMidLevel, kMidLevel)) << "shown as it will be written";
  EXPECT_NE(before, QColor(kMidLevel, kMidLevel, kMidLevel));
  // Redacting the same frame again is refused with the reason.
  h.frame().runCommand(ID_REDACT_FRAME);
  ASSERT_EQ(h.messages.texts().size(), 1u);
  EXPECT_EQ(h.messages.texts().back(), "The frame is already redacted.");
  EXPECT_EQ(doc->redactions().size(), 2u);

  // Undo takes the last one back, Redo puts it again.
  h.frame().updateCommands();
  EXPECT_EQ(h.frame().action(ID_EDIT_UNDO)->text().toStdString(), "&Undo Redact Frame");
  h.frame().runCommand(ID_EDIT_UNDO);
  EXPECT_EQ(doc->redactions(), std::vector<FrameRect>{kRegions[0]});
  EXPECT_NE(paintedAt(view, kFilled[1]), QColor(kMidLevel, kMidLevel, kMidLevel)) << "the photo again";
  h.frame().runCommand(ID_EDIT_REDO);
  EXPECT_EQ(doc->redactions(), kRegions);

  saveFrame(h, kFrame, "redacted.jpg");
  const testsupport::ImagePlanes plain = testsupport::judgeWritten(h.path("plain.jpg"));
  const testsupport::ImagePlanes redacted = testsupport::judgeWritten(h.path("redacted.jpg"));
  ASSERT_EQ(redacted.width, kFrame.width);
  expectRedacted(redacted, plain);

  // The list: two rows; Remove takes the first, Undo puts it back.
  testsupport::whenModal([](QWidget* d) {
    auto* list = d->findChild<QListWidget*>("redactionList");
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text().toStdString(), "1. 32x32+32+16");
    list->setCurrentRow(0);
    testsupport::click(d->findChild<QPushButton*>("remove"));
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text().toStdString(), "1. 32x16+128+80");
    testsupport::click(button(d, "OK"));
  });
  h.frame().runCommand(ID_REDACTIONS);
  EXPECT_EQ(doc->redactions(), std::vector<FrameRect>{kRegions[1]});
  h.frame().runCommand(ID_EDIT_UNDO);
  EXPECT_EQ(doc->redactions(), kRegions);

  // Add Frame carries them into the project; the joined output has them.
  defineFrame(view, kFrame);
  testsupport::whenModal([](QWidget* d) { testsupport::click(button(d, "OK")); });
  h.frame().runCommand(ID_ADD_FRAME);
  ASSERT_EQ(h.app().m_frameList.count(), 1);
  EXPECT_EQ(h.app().m_frameList.entry(0).redactions, kRegions);
  testsupport::whenModal([](QWidget* d) {
    for (const char* name : {"columns", "rows"}) d->findChild<QLineEdit*>(name)->setText("1");
    testsupport::click(button(d, "OK"));
  });
  h.saveAnswers.push_back(QString::fromStdString(h.path("project.jpg")));
  h.frame().runCommand(ID_SAVE_PROJECT);
  EXPECT_EQ(h.messages.texts().size(), 1u) << "no message but the refusal";
  const testsupport::ImagePlanes joined = testsupport::judgeWritten(h.path("project.jpg"));
  ASSERT_EQ(joined.width, kFrame.width);
  ASSERT_EQ(joined.height, kFrame.height);
  expectRedacted(joined, plain);

  // For a person to look at (QK_SCREENSHOT_DIR): the photo with its two grey regions.
  const QString directory = qEnvironmentVariable("QK_SCREENSHOT_DIR");
  if (!directory.isEmpty()) h.frame().grab().save(directory + "/redacted-photo.png", "PNG");
}

// Preferences > "Remove location (GPS) from saved files": saved with the
// settings file, and Save Frame As leaves the GPS position out only then.
TEST(RedactionInTheProgram, ThePreferenceRemovesTheLocationFromSavedFrames) {
  AppHarness h;
  constexpr uint32_t kDegrees = 0x3A5B7C1D; // a latitude to find in the bytes
  const std::vector<uint8_t> latitude = {0x1D, 0x7C, 0x5B, 0x3A};
  const std::string photo = h.path("gps.jpg");
  testsupport::writeFileBytes(
      photo, testsupport::insertApp1(testsupport::readFixture(kPhoto), testsupport::makeExifWithGps(kDegrees)));
  ASSERT_NE(h.app().openFile(photo), nullptr);
  const auto holdsLatitude = [&](const std::string& name) {
    const std::vector<uint8_t> bytes = testsupport::readFileBytes(h.path(name));
    return std::search(bytes.begin(), bytes.end(), latitude.begin(), latitude.end()) != bytes.end();
  };
  saveFrame(h, kFrame, "kept.jpg");
  EXPECT_TRUE(holdsLatitude("kept.jpg"));

  testsupport::whenModal([](QWidget* d) {
    auto* box = d->findChild<QCheckBox*>("stripLocation");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "Remove location (GPS) from saved files");
    EXPECT_FALSE(box->isChecked());
    testsupport::click(box);
    testsupport::click(d->findChild<QPushButton*>("save"));
    testsupport::click(button(d, "OK"));
  });
  h.frame().runCommand(ID_PREFERENCES);
  EXPECT_EQ(h.app().StripLocation, 1);
  const std::vector<uint8_t> settings = testsupport::readFileBytes(h.app().m_szSettingsPath);
  EXPECT_NE(std::string(settings.begin(), settings.end()).find("StripLocation = 1\r\n"), std::string::npos);

  saveFrame(h, kFrame, "stripped.jpg");
  EXPECT_FALSE(holdsLatitude("stripped.jpg"));
  const testsupport::ExifFields fields = testsupport::exifFieldsOf(testsupport::readFileBytes(h.path("stripped.jpg")));
  ASSERT_TRUE(fields.valid);
  EXPECT_EQ(fields.ifd0.count(0x8825), 0u) << "no GPS IFD";
  EXPECT_TRUE(h.messages.texts().empty());
}

} // namespace
