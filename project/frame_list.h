// SPDX-License-Identifier: MIT
// The project frame list: up to kMaxFrames frames of opened images, kept for
// the run in the order of adding, shown as menu items at the end of the
// "&Project" menu and as rows of the frame list dialog.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "project/frame_entry.h"

namespace project {

constexpr int kMaxFrames = 20;         // entries the list holds at most
constexpr int kFrameMenuFirstId = 100; // command id of the first frame menu item
constexpr int kMaxTitleLength = 255;   // characters of a title kept on add

constexpr const char* kNoFrameSelectedText = "No Frame selected.";
constexpr const char* kDeleteFramesCaption = "Delete Frames";
constexpr const char* kRotateFramesCaption = "Rotate Frames";

// What the "&Project" menu must do after an add, in this order.
struct MenuUpdate {
  bool appendSeparator = false;                         // append a separator first
  std::vector<int> removeIds;                           // then delete the items with these ids
  std::vector<std::pair<int, std::string>> appendItems; // then append these items (id, text)
};

// A column of the frame list view.
struct FrameListColumn {
  const char* caption; // header text
  int width;           // pixels
};

constexpr int kFrameListColumnCount = 6;
constexpr std::array<FrameListColumn, kFrameListColumnCount> kFrameListColumns{
    {{"Nr.", 32}, {"Filename", 96}, {"Cropspec", 96}, {"Block", 48}, {"Lo.", 32}, {"Le.", 32}}};

class FrameList {
 public:
  int count() const { return static_cast<int>(entries_.size()); }
  const FrameEntry& entry(int i) const { return entries_.at(static_cast<size_t>(i)); }
  // The entries in the order of adding, as the project save joins them.
  const std::vector<FrameEntry>& entries() const { return entries_; }
  bool full() const { return count() >= kMaxFrames; }
  int menuCount() const { return menuCount_; } // frame items currently in the menu

  // Appends an entry (the list must not be full; a full list is left as it is
  // and nothing is asked of the menu). The title is cut to kMaxTitleLength
  // characters; the path is kept whole. The menu catches up with deletions
  // made since the last add.
  MenuUpdate add(const FrameEntry& entry);

  // "&3 photo.jpg 320x240+16+32 16x16 1 2": the menu item of the entry at index
  // (the block size as shown, the frame's orientation after its rectangle).
  static std::string menuItemText(const FrameEntry& entry, int index);
  // "320x240+16+32", with the orientation after it unless it is "0°": "320x240+16+32 90°".
  static std::string frameText(const FrameEntry& entry);
  // "%d Frames in List".
  std::string countText() const;
  // The texts of row i in the columns of kFrameListColumns.
  std::array<std::string, kFrameListColumnCount> rowTexts(int i) const;

  // The question before deleting, or nothing when no row is selected or
  // focused (firstRow < 0): then the caller shows kNoFrameSelectedText.
  static std::optional<std::string> deleteQuestion(int selectedCount, int firstRow);
  // Deletes firstRow (the first selected row, or the focused one) and every
  // selected row; the rest close the gap in their order. Rows outside the
  // list are ignored.
  void deleteRows(int firstRow, const std::vector<int>& selectedRows);

  // Turns the frames of `rows` with their pictures by `step` (Rotate Left
  // and Right: transform::TransformRot270 and TransformRot90): each keeps
  // the same part of its picture, cut turned (FrameRecord::turned). Frames
  // whose image size is not known, and rows outside the list, stay. The
  // menu catches up at the next add, as after a deletion.
  void turnRows(const std::vector<int>& rows, transform::Orientation step);
  // Whether the list holds frames that no project image holds yet: set by
  // every add, turn and deletion that leaves frames, cleared by markSaved.
  bool unsaved() const { return unsaved_ && !entries_.empty(); }
  // The list as it stands went into a project image.
  void markSaved() { unsaved_ = false; }
  // The question before the list is discarded (Exit, closing the main window).
  std::string discardQuestion() const;

 private:
  std::vector<FrameEntry> entries_; // in the order of adding
  int menuCount_ = 0;               // frame items in the "&Project" menu
  bool menuStale_ = false;          // a frame was turned since the menu items were made
  bool unsaved_ = false;            // changed since the last project save
};

} // namespace project
