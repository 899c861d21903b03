// SPDX-License-Identifier: MIT
// Numbers typed into dialog edits, read as the Windows dialog functions
// read them.
#pragma once

#include <string_view>

namespace platform {

// The leading decimal number of a text: blanks skipped, an optional sign,
// digits up to the first other character; 0 when there are none. Values
// beyond the int range give the nearest int.
int textToInt(std::string_view text);

} // namespace platform
