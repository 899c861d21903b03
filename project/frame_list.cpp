// SPDX-License-Identifier: MIT
// The project frame list and the texts it shows in the menu and the dialog.
#include "project/frame_list.h"

#include <cstdarg>
#include <cstdio>

namespace project {

namespace {

// Indices 0..8 get the "&", so only items 1 to 9 have a keyboard accelerator in the menu.
constexpr int kAcceleratedItems = 9; // items 1..9 get an "&" before their number

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first `limit` characters of UTF-8 text, never splitting a character.
std::string cutCharacters(const std::string& text, int limit) {
  int characters = 0;
  // Continuation bytes are skipped, so the cut falls on the lead byte of character limit+1: with
  // limit 2, "aéb" (bytes a, C3, A9, b) is cut at byte 3, giving "aé".
  for (size_t i = 0; i < text.size(); i++) {
    if (continuationByte(text[i])) continue;
    if (characters == limit) return text.substr(0, i);
    characters++;
  }
  return text;
}

__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  va_list again;
  va_copy(again, args);
  // The null, zero-size call only measures the text. It uses up `args`, which is why the copy made
  // above serves the second call. A negative length (an encoding error) gives an empty string.
  int length = std::vsnprintf(nullptr, 0, pattern, args);
  va_end(args);
  std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
  // size()+1 lets vsnprintf write its terminating NUL into the string's own terminator slot.
  std::vsnprintf(text.data(), text.size() + 1, pattern, again);
  va_end(again);
  return text;
}

// "16x16": the block grid step of an entry's frame as shown (and as it is cut).
std::string blockText(const FrameEntry& e) {
  return format("%dx%d", e.frame.gridAcross().block, e.frame.gridDown().block);
}

} // namespace

MenuUpdate FrameList::add(const FrameEntry& added) {
  MenuUpdate update;
  if (full()) return update;
  unsaved_ = true;
  FrameEntry kept = added;
  kept.title = cutCharacters(added.title, kMaxTitleLength);
  update.appendSeparator = menuCount_ == 0;
  // Deletions leave menuCount_ above count(), and turns set menuStale_. Either way every old item
  // is removed and the current entries are appended again. For example, with 3 items and one
  // deleted, ids 100..102 go, 100 and 101 come back, and then the new 102 follows.
  if (menuCount_ != count() || menuStale_) {
    for (int i = 0; i < menuCount_; i++) update.removeIds.push_back(kFrameMenuFirstId + i);
    for (int i = 0; i < count(); i++) update.appendItems.emplace_back(kFrameMenuFirstId + i, menuItemText(entry(i), i));
  }
  // Taken before the push, so the new item's id and number follow the last entry.
  int n = count();
  update.appendItems.emplace_back(kFrameMenuFirstId + n, menuItemText(kept, n));
  entries_.push_back(std::move(kept));
  menuCount_ = count();
  menuStale_ = false;
  return update;
}

std::string FrameList::menuItemText(const FrameEntry& e, int index) {
  return format("%s%d %s %s %s %d %d", index < kAcceleratedItems ? "&" : "", index + 1, e.title.c_str(),
                frameText(e).c_str(), blockText(e).c_str(), e.dropLogo ? 1 : 0, e.dropLegend);
}

std::string FrameList::frameText(const FrameEntry& e) {
  std::string text = transform::regionText(e.frame.region);
  if (e.frame.orientation != transform::TransformNone) text += " " + transform::orientationText(e.frame.orientation);
  return text;
}

std::string FrameList::countText() const { return format("%d Frames in List", count()); }

std::array<std::string, kFrameListColumnCount> FrameList::rowTexts(int i) const {
  const FrameEntry& e = entry(i);
  return {format("%2d.", i + 1),     e.title, frameText(e), blockText(e), format("%d", e.dropLogo ? 1 : 0),
          format("%d", e.dropLegend)};
}

std::optional<std::string> FrameList::deleteQuestion(int selectedCount, int firstRow) {
  if (firstRow < 0) return std::nullopt;
  if (selectedCount > 1) return format("Delete %d Frames?", selectedCount);
  return format("Delete Frame Nr. %d?", firstRow + 1);
}

void FrameList::turnRows(const std::vector<int>& rows, transform::Orientation step) {
  for (int row : rows) {
    // Out-of-range rows and frames of unknown image size are skipped without marking the list
    // changed or the menu stale.
    if (row < 0 || row >= count()) continue;
    transform::FrameRecord& frame = entries_[static_cast<size_t>(row)].frame;
    if (frame.imageWidth < 1 || frame.imageHeight < 1) continue;
    frame = frame.turned(step);
    menuStale_ = true;
    unsaved_ = true;
  }
}

void FrameList::deleteRows(int firstRow, const std::vector<int>& selectedRows) {
  unsaved_ = true;
  // Rows are marked first, so duplicates and out-of-range rows do no harm, and a single pass keeps
  // the survivors in order. menuCount_ is left as it was, so the next add rebuilds the menu.
  std::vector<bool> marked(entries_.size(), false);
  auto mark = [&marked](int row) {
    if (row >= 0 && static_cast<size_t>(row) < marked.size()) marked[static_cast<size_t>(row)] = true;
  };
  mark(firstRow);
  for (int row : selectedRows) mark(row);
  std::vector<FrameEntry> kept;
  for (size_t i = 0; i < entries_.size(); i++)
    if (!marked[i]) kept.push_back(std::move(entries_[i]));
  entries_ = std::move(kept);
}

std::string FrameList::discardQuestion() const {
  // The singular or plural wording is picked by the count before it is formatted in.
  return format(count() == 1 ? "The frame list holds %d frame that is in no saved project image. Discard it?"
                             : "The frame list holds %d frames that are in no saved project image. Discard them?",
                count());
}

} // namespace project
