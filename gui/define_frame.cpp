// SPDX-License-Identifier: MIT
// The Define Frame values and the text of the dialog's four edits.
#include "gui/define_frame.h"

#include "platform/text_number.h"

namespace gui {

namespace {

// A negative offset means none was entered. For example, -1 gives "" and 12 gives "12".
std::string offsetText(int offset) { return offset < 0 ? std::string() : std::to_string(offset); }

std::string_view cut(const std::string& text) { return std::string_view(text).substr(0, kEditTextLimit); }

} // namespace

std::array<std::string, 4> defineFrameEditTexts(const DefineFrameValues& values) {
  return {std::to_string(values.m_nDefineWidth), std::to_string(values.m_nDefineHeight), offsetText(values.m_nDefineX),
          offsetText(values.m_nDefineY)};
}

void readDefineFrameEdits(const std::array<std::string, 4>& texts, DefineFrameValues& values) {
  // Width and height are always read, whatever their text; only the offsets test for emptiness.
  values.m_nDefineWidth = platform::textToInt(cut(texts[EditWidth]));
  values.m_nDefineHeight = platform::textToInt(cut(texts[EditHeight]));
  // Emptiness is tested after the cut. An empty X or Y edit leaves the previous offset as it is,
  // including -1 for none.
  if (!cut(texts[EditX]).empty()) values.m_nDefineX = platform::textToInt(cut(texts[EditX]));
  if (!cut(texts[EditY]).empty()) values.m_nDefineY = platform::textToInt(cut(texts[EditY]));
}

} // namespace gui
