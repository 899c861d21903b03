// SPDX-License-Identifier: MIT
// The project's dialogs driven through their widgets, without the program:
// the frame list (its table, Delete, Rotate Left and Right) and Add Frame's
// captions from the preferences.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <string>

#include "project/frame_list.h"
#include "project/widgets/add_frame_dialog.h"
#include "project/widgets/frame_list_dialog.h"
#include "qt_support/gui_harness.h"

namespace {

QPushButton* button(QWidget* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}

// A frame of `width` x 16 at the top-left of a 100 x 75 image with a 16 x 16 grid.
project::FrameEntry entry(const std::string& title, int width, bool logo, int legend) {
  project::FrameEntry e;
  e.path = "/images/" + title;
  e.title = title;
  e.frame = {.region = {0, 0, width, 16}, .imageWidth = 100, .imageHeight = 75, .blockWidth = 16, .blockHeight = 16};
  e.dropLogo = logo;
  e.dropLegend = legend;
  return e;
}

// Runs the frame list dialog on `frames` with `act`.
void withFrameList(project::FrameList& frames, const std::function<void(QWidget*)>& act) {
  CFrameListDlg dialog(frames);
  testsupport::whenModal(act);
  dialog.exec();
}

void selectRows(QTableWidget* table, std::initializer_list<int> rows) {
  table->clearSelection();
  for (int row : rows)
    table->selectionModel()->select(table->model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QString rowText(QTableWidget* table, int row) {
  QStringList texts;
  for (int c = 0; c < table->columnCount(); ++c) texts << table->item(row, c)->text();
  return texts.join("|");
}

TEST(FrameListDialog, ShowsTheFramesAndDeletesTheSelectedRows) {
  testsupport::MessageRecorder messages;
  project::FrameList frames;
  for (int i = 0; i < 6; ++i) frames.add(entry("f" + std::to_string(i + 1) + ".jpg", 16 * (i + 1), i % 2 == 0, i % 4));
  withFrameList(frames, [&messages](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Project - Show Frame List");
    EXPECT_EQ(d->findChild<QLabel*>("count")->text(), "6 Frames in List");
    auto* table = d->findChild<QTableWidget*>("frames");
    ASSERT_EQ(table->rowCount(), 6);
    QStringList header;
    for (int c = 0; c < table->columnCount(); ++c) header << table->horizontalHeaderItem(c)->text();
    EXPECT_EQ(header.join("|"), "Nr.|Filename|Cropspec|Block|Lo.|Le.");
    EXPECT_EQ(table->columnWidth(1), 96);
    EXPECT_EQ(rowText(table, 2), " 3.|f3.jpg|48x16+0+0|16x16|1|2");

    // Rows 2 and 5 selected together: one question, both gone, the rest renumbered.
    selectRows(table, {1, 4});
    messages.answers().push_back(platform::MessageAnswer::Ok);
    testsupport::click(button(d, "Delete"));
    EXPECT_EQ(messages.texts().back(), "Delete 2 Frames?");
    EXPECT_EQ(messages.shown().back().caption, "Delete Frames");
    EXPECT_EQ(messages.shown().back().icon, platform::MessageIcon::Warning);
    EXPECT_EQ(messages.shown().back().owner, d); // the dialog asks
    EXPECT_EQ(d->findChild<QLabel*>("count")->text(), "4 Frames in List");
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->item(1, 0)->text(), " 2.");
    EXPECT_EQ(table->item(1, 2)->text(), "48x16+0+0");
    EXPECT_EQ(table->item(3, 2)->text(), "96x16+0+0");

    // Cancelled: nothing goes.
    selectRows(table, {0});
    messages.answers().push_back(platform::MessageAnswer::Cancel);
    testsupport::click(button(d, "Delete"));
    EXPECT_EQ(messages.texts().back(), "Delete Frame Nr. 1?");
    EXPECT_EQ(table->rowCount(), 4);
    testsupport::click(button(d, "OK"));
  });
  EXPECT_EQ(frames.count(), 4);
}

TEST(FrameListDialog, DeleteWithoutAnySelectionSaysSo) {
  testsupport::MessageRecorder messages;
  project::FrameList frames;
  withFrameList(frames, [&messages](QWidget* d) {
    testsupport::click(button(d, "Delete"));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No Frame selected."});
    testsupport::click(button(d, "OK"));
  });
}

TEST(FrameListDialog, DeleteCountsOnlyRowsTheUserSelected) {
  testsupport::MessageRecorder messages;
  project::FrameList frames;
  frames.add(entry("a.jpg", 32, false, 0));
  frames.add(entry("b.jpg", 16, false, 0));
  withFrameList(frames, [&messages](QWidget* d) {
    auto* table = d->findChild<QTableWidget*>("frames");
    QPushButton* remove = button(d, "Delete");
    // The table takes the focus (and with it a current row), but nothing is selected.
    table->setFocus();
    QApplication::processEvents();
    remove->setFocus();
    QTest::keyClick(remove, Qt::Key_Space);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No Frame selected."});
    // The user selects the second row with the keyboard: that one is asked about.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Home);
    QTest::keyClick(table, Qt::Key_Down);
    remove->setFocus();
    messages.answers().push_back(platform::MessageAnswer::Cancel);
    QTest::keyClick(remove, Qt::Key_Space);
    EXPECT_EQ(messages.texts().back(), "Delete Frame Nr. 2?");
    testsupport::click(button(d, "OK"));
  });
  EXPECT_EQ(frames.count(), 2);
}

// Rotate Right and Left turn the selected frames with their pictures: the
// same part of each picture, on the grid the turned image shows.
TEST(FrameListDialog, RotateTurnsTheSelectedFrames) {
  testsupport::MessageRecorder messages;
  project::FrameList frames;
  frames.add(entry("a.jpg", 48, false, 0));
  frames.add(entry("b.jpg", 32, false, 0));
  withFrameList(frames, [&messages](QWidget* d) {
    auto* table = d->findChild<QTableWidget*>("frames");
    testsupport::click(button(d, "Rotate Right"));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No Frame selected."});
    EXPECT_EQ(messages.shown().back().caption, "Rotate Frames");

    selectRows(table, {1});
    testsupport::click(button(d, "Rotate Right"));
    // 32x16 at the top-left of 100 x 75, turned: 16 wide at the right of a
    // 75-wide image, whose partial last block (75 % 16 = 11 pixels) now comes first.
    EXPECT_EQ(table->item(1, 2)->text(), "16x32+59+0 90°");
    EXPECT_EQ(table->item(0, 2)->text(), "48x16+0+0"); // not selected: as it was
    testsupport::click(button(d, "Rotate Left"));      // the row stays selected: back again
    EXPECT_EQ(table->item(1, 2)->text(), "32x16+0+0");
    // The table's context menu offers the same.
    QStringList offered;
    for (QAction* a : table->actions()) offered << a->text();
    EXPECT_EQ(offered, (QStringList{"Rotate Left", "Rotate Right"}));
    table->actions().front()->trigger();
    EXPECT_EQ(table->item(1, 2)->text(), "16x32+0+68 270°");
    testsupport::click(button(d, "OK"));
  });
  EXPECT_EQ(frames.entry(1).frame.orientation, transform::TransformRot270);
  EXPECT_EQ(frames.entry(0).frame.orientation, transform::TransformNone);
}

TEST(AddFrameDialog, CaptionsComeFromTheTextPreferences) {
  project::Preferences prefs;
  prefs.LogoText = "Brand";
  prefs.Legend2Text = "Scale bar";
  CAddFrameDlg dialog(prefs, 1, 2);
  EXPECT_EQ(dialog.windowTitle(), "Project - Add Frame");
  EXPECT_EQ(dialog.findChild<QCheckBox*>("dropLogo")->text(), "Brand");
  EXPECT_TRUE(dialog.findChild<QCheckBox*>("dropLogo")->isChecked());
  EXPECT_EQ(dialog.findChild<QRadioButton*>("legend2")->text(), "Scale bar");
  EXPECT_TRUE(dialog.findChild<QRadioButton*>("legend2")->isChecked());
  EXPECT_EQ(dialog.findChild<QRadioButton*>("legend1")->text(), "Drop Legend 1");
}

} // namespace
