// SPDX-License-Identifier: MIT
// The Define Frame values and the text of the dialog's four edits.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace gui {

constexpr int kEditTextLimit = 127; // characters read from one edit

// The values last entered in the Define Frame dialog; they live for the run.
struct DefineFrameValues {
  int m_nDefineWidth = 208;  // frame width in pixels
  int m_nDefineHeight = 208; // frame height in pixels
  int m_nDefineX = -1;       // left offset; negative when none was entered
  int m_nDefineY = -1;       // top offset; negative when none was entered
};

// Edit order of the dialog: width, height, X-offset, Y-offset.
enum DefineFrameEdit : int { EditWidth = 0, EditHeight = 1, EditX = 2, EditY = 3 };

// The decimal texts the dialog starts with; a negative offset shows as an empty edit.
std::array<std::string, 4> defineFrameEditTexts(const DefineFrameValues& values);

// Reads the edits after OK: each text is cut to kEditTextLimit characters and
// read as a leading decimal number; an empty offset edit keeps the old offset.
void readDefineFrameEdits(const std::array<std::string, 4>& texts, DefineFrameValues& values);

} // namespace gui
