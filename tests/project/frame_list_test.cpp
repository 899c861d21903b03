// SPDX-License-Identifier: MIT
// The project frame list: the "&Project" menu items it asks for, the list
// dialog's texts, deleting rows, and the frames handed to the project save.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "project/frame_list.h"

namespace {

using project::FrameEntry;
using project::FrameList;
using project::MenuUpdate;
using Items = std::vector<std::pair<int, std::string>>;

// The fixture entry is a 320x240 region at (x, 32) in a 640x480 image, with 16x16 blocks, the logo
// on and legend 2.
FrameEntry entryNamed(const std::string& title, int x = 16) {
  FrameEntry e;
  e.path = "/images/" + title;
  e.title = title;
  e.frame = {.region = {x, 32, 320, 240}, .imageWidth = 640, .imageHeight = 480, .blockWidth = 16, .blockHeight = 16};
  e.dropLogo = true;
  e.dropLegend = 2;
  return e;
}

std::string itemOf(const std::string& prefix, const std::string& title, int x = 16) {
  // The menu text is the prefix, the title, the region as WxH+X+Y, the block size, then the logo
  // flag as 0 or 1 and the legend number.
  return prefix + " " + title + " 320x240+" + std::to_string(x) + "+32 16x16 1 2";
}

FrameList listOf(int count) {
  FrameList list;
  for (int i = 0; i < count; i++) list.add(entryNamed("f" + std::to_string(i + 1) + ".jpg"));
  return list;
}

TEST(FrameList, MenuItemTexts) {
  // Indexes 0 to 8 get "&1" to "&9" as access keys. From index 9 on, the plain two-digit number is
  // shown instead: 9 gives "10" and 19 gives "20".
  EXPECT_EQ(FrameList::menuItemText(entryNamed("photo.jpg"), 2), "&3 photo.jpg 320x240+16+32 16x16 1 2");
  EXPECT_EQ(FrameList::menuItemText(entryNamed("a.jpg"), 8), itemOf("&9", "a.jpg"));
  EXPECT_EQ(FrameList::menuItemText(entryNamed("a.jpg"), 9), itemOf("10", "a.jpg"));
  EXPECT_EQ(FrameList::menuItemText(entryNamed("a.jpg"), 19), itemOf("20", "a.jpg"));
}

TEST(FrameList, AddingAppendsOneItemAfterOneSeparator) {
  FrameList list;
  MenuUpdate first = list.add(entryNamed("a.jpg"));
  // Only the first add appends the separator. Menu ids start at 100 and follow the row number.
  EXPECT_TRUE(first.appendSeparator);
  EXPECT_TRUE(first.removeIds.empty());
  EXPECT_EQ(first.appendItems, (Items{{100, itemOf("&1", "a.jpg")}}));

  MenuUpdate second = list.add(entryNamed("b.jpg"));
  EXPECT_FALSE(second.appendSeparator);
  EXPECT_TRUE(second.removeIds.empty());
  EXPECT_EQ(second.appendItems, (Items{{101, itemOf("&2", "b.jpg")}}));
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.menuCount(), 2);
}

TEST(FrameList, TheMenuCatchesUpWithDeletionsAtTheNextAdd) {
  FrameList list;
  list.add(entryNamed("a.jpg"));
  list.add(entryNamed("b.jpg"));
  list.add(entryNamed("c.jpg"));
  list.deleteRows(0, {0});
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.menuCount(), 3); // the menu lags until the next add

  MenuUpdate update = list.add(entryNamed("d.jpg"));
  EXPECT_FALSE(update.appendSeparator);
  // Deletion does not touch the menu. The next add removes every stale id and re-appends the whole
  // list, renumbered from &1.
  EXPECT_EQ(update.removeIds, (std::vector<int>{100, 101, 102}));
  EXPECT_EQ(update.appendItems,
            (Items{{100, itemOf("&1", "b.jpg")}, {101, itemOf("&2", "c.jpg")}, {102, itemOf("&3", "d.jpg")}}));
  EXPECT_EQ(list.menuCount(), 3);

  // Everything deleted, then one added: the separator stays, one item &1.
  list.deleteRows(0, {0, 1, 2});
  EXPECT_EQ(list.count(), 0);
  MenuUpdate fresh = list.add(entryNamed("e.jpg"));
  // Once appended, the separator is never appended again. The ids removed are those the menu still
  // held, not those the list holds.
  EXPECT_FALSE(fresh.appendSeparator);
  EXPECT_EQ(fresh.removeIds, (std::vector<int>{100, 101, 102}));
  EXPECT_EQ(fresh.appendItems, (Items{{100, itemOf("&1", "e.jpg")}}));
}

TEST(FrameList, TwentyEntriesFillTheList) {
  FrameList list = listOf(project::kMaxFrames - 1);
  EXPECT_FALSE(list.full());
  MenuUpdate last = list.add(entryNamed("last.jpg"));
  // The 20th entry gets id 119 and the text "20". Further adds are refused with an empty update,
  // and the count stays at kMaxFrames.
  EXPECT_EQ(last.appendItems, (Items{{119, itemOf("20", "last.jpg")}}));
  EXPECT_TRUE(list.full());
  EXPECT_EQ(list.entry(9).title, "f10.jpg");
  EXPECT_EQ(FrameList::menuItemText(list.entry(9), 9).substr(0, 3), "10 ");

  MenuUpdate refused = list.add(entryNamed("extra.jpg"));
  EXPECT_FALSE(refused.appendSeparator);
  EXPECT_TRUE(refused.removeIds.empty());
  EXPECT_TRUE(refused.appendItems.empty());
  EXPECT_EQ(list.count(), project::kMaxFrames);
}

TEST(FrameList, LongTitlesAreCutPathsKeptWhole) {
  FrameList list;
  FrameEntry e = entryNamed(std::string(300, 't'));
  e.path = "/" + std::string(400, 'p') + ".jpg";
  list.add(e);
  // The title is cut to 255 characters; the path is kept whole.
  EXPECT_EQ(list.entry(0).title, std::string(255, 't'));
  EXPECT_EQ(list.entry(0).path, e.path);

  // 255 characters of two bytes each: nothing is split.
  std::string wide;
  for (int i = 0; i < 260; i++) wide += "\xc3\xa9"; // é
  list.add(entryNamed(wide));
  // The cut counts UTF-8 characters, not bytes: 260 two-byte characters keep the first 255, which
  // is 510 bytes.
  EXPECT_EQ(list.entry(1).title, wide.substr(0, 2 * 255));
}

TEST(FrameList, DialogTexts) {
  FrameList list = listOf(10);
  EXPECT_EQ(list.countText(), "10 Frames in List");
  EXPECT_EQ(FrameList().countText(), "0 Frames in List");
  using Row = std::array<std::string, project::kFrameListColumnCount>;
  // Row numbers are padded to two places and followed by a dot, so row 0 shows " 1." and row 9
  // shows "10.".
  EXPECT_EQ(list.rowTexts(0), (Row{" 1.", "f1.jpg", "320x240+16+32", "16x16", "1", "2"}));
  EXPECT_EQ(list.rowTexts(9), (Row{"10.", "f10.jpg", "320x240+16+32", "16x16", "1", "2"}));
  EXPECT_STREQ(project::kFrameListColumns[2].caption, "Cropspec");
  EXPECT_EQ(project::kFrameListColumns[3].width, 48);
}

TEST(FrameList, DeletingSelectedOrFocusedRows) {
  // The first argument is the number of selected rows, the second the focused row (0-based, shown
  // 1-based). With no selection, the focused row is the one asked about; with neither, there is no
  // question.
  EXPECT_EQ(FrameList::deleteQuestion(0, -1), std::nullopt); // the caller shows "No Frame selected."
  EXPECT_EQ(FrameList::deleteQuestion(2, 1), "Delete 2 Frames?");
  EXPECT_EQ(FrameList::deleteQuestion(1, 4), "Delete Frame Nr. 5?");
  EXPECT_EQ(FrameList::deleteQuestion(0, 3), "Delete Frame Nr. 4?"); // the focused row only

  struct Case {
    int firstRow;
    std::vector<int> selected;
    std::vector<std::string> left; // titles that remain
  };
  // In the first case, rows 1 and 4 remove f2 and f5. An empty selection removes firstRow. Indexes
  // 9 and -3 fall outside six rows and are skipped. The remaining rows are renumbered from 1.
  const Case cases[] = {
      {1, {1, 4}, {"f1.jpg", "f3.jpg", "f4.jpg", "f6.jpg"}},       // rows 2 and 5
      {3, {}, {"f1.jpg", "f2.jpg", "f3.jpg", "f5.jpg", "f6.jpg"}}, // the focused row
      {0, {0, 1, 2, 3, 4, 5}, {}},
      {5, {5, 9, -3}, {"f1.jpg", "f2.jpg", "f3.jpg", "f4.jpg", "f5.jpg"}}, // rows outside the list are ignored
  };
  for (const Case& c : cases) {
    FrameList list = listOf(6);
    list.deleteRows(c.firstRow, c.selected);
    ASSERT_EQ(list.count(), static_cast<int>(c.left.size()));
    for (int i = 0; i < list.count(); i++) {
      EXPECT_EQ(list.entry(i).title, c.left[static_cast<size_t>(i)]);
      EXPECT_EQ(list.rowTexts(i)[0], " " + std::to_string(i + 1) + ".");
    }
  }
}

// Exit asks before it discards frames that no project image holds: after
// an add, a turn or a deletion that leaves frames, not after a save.
TEST(FrameList, UnsavedUntilAProjectImageHoldsIt) {
  FrameList list;
  // unsaved is true only when frames remain and changes have come since the last markSaved.
  EXPECT_FALSE(list.unsaved()) << "an empty list has nothing to lose";
  list.add(entryNamed("a.jpg"));
  list.add(entryNamed("b.jpg"));
  EXPECT_TRUE(list.unsaved());
  EXPECT_EQ(list.discardQuestion(), "The frame list holds 2 frames that are in no saved project image. Discard them?");
  list.markSaved();
  EXPECT_FALSE(list.unsaved());
  list.deleteRows(0, {0});
  EXPECT_TRUE(list.unsaved()) << "the saved image holds a frame the list no longer has";
  // The question switches between plural and singular forms: "frames ... them" versus "frame ...
  // it".
  EXPECT_EQ(list.discardQuestion(), "The frame list holds 1 frame that is in no saved project image. Discard it?");
  list.markSaved();
  // Turning a row changes its frame record, so the list again differs from the saved image.
  list.turnRows({0}, transform::TransformRot90);
  EXPECT_TRUE(list.unsaved()) << "the saved image holds the frame unturned";
  list.deleteRows(0, {0});
  EXPECT_FALSE(list.unsaved()) << "nothing left to lose";
}

// The project save takes the entries as they were added; a turned frame
// names its orientation and the block grid it is cut with.
TEST(FrameList, EntriesKeepTheirFrameRecord) {
  FrameList list;
  FrameEntry e = entryNamed("a.jpg", 48);
  list.add(e);
  e.dropLogo = false;
  e.dropLegend = 0;
  e.frame.orientation = transform::TransformRot90;
  e.frame.blockWidth = 16;
  e.frame.blockHeight = 8;
  list.add(e);
  ASSERT_EQ(list.entries().size(), 2u);
  EXPECT_EQ(list.entries()[0].path, "/images/a.jpg");
  // add stores a copy, so the later edits to e do not reach the first entry.
  EXPECT_EQ(list.entries()[0].frame, entryNamed("a.jpg", 48).frame);
  EXPECT_TRUE(list.entries()[0].dropLogo);
  EXPECT_EQ(list.entries()[1].frame, e.frame);
  // A turned frame appends its angle to the cropspec. Its stored 16x8 block grid is shown swapped,
  // as 8x16.
  EXPECT_EQ(list.rowTexts(1)[2], "320x240+48+32 90°");
  EXPECT_EQ(list.rowTexts(1)[3], "8x16"); // the stored 16 x 8 grid, turned
  EXPECT_EQ(FrameList::menuItemText(list.entry(1), 1), "&2 a.jpg 320x240+48+32 90° 8x16 0 0");
}

} // namespace
