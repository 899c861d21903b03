// SPDX-License-Identifier: MIT
// Text as a terminal shows it: file names (which may hold any byte but '/'
// and NUL) escaped so that no byte of theirs moves the cursor, clears the
// line or changes the terminal's state; widths in columns, for lines that
// must fit the terminal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace cli {

// Length of the well-formed UTF-8 sequence at `at` (RFC 3629 section 4), or 0.
size_t utf8Length(std::string_view text, size_t at);

// `text` with the bytes a terminal would act on or mis-show written as
// escapes: C0 controls and DEL ("\t", "\n", "\r", "\x1b", "\x7f"), the C1
// controls U+0080..U+009F ("\xc2\x9b") and bytes that are not UTF-8 ("\xff").
// Text without them comes back as it is.
std::string escapeControls(std::string_view text);

// Writes `line` escaped and a newline to `stream` in one call, so that the
// lines of parallel jobs never mix.
void printLine(std::FILE* stream, std::string_view line);

// Columns that `text` (escaped, well-formed UTF-8) takes on a terminal:
// one per character, two for the wide ones of East Asian scripts (UAX #11)
// and emoji.
size_t displayColumns(std::string_view text);

// The longest start of `text` that takes at most `columns` columns (never half a character).
std::string_view leadingColumns(std::string_view text, size_t columns);

// The longest end of `text` that takes at most `columns` columns.
std::string_view trailingColumns(std::string_view text, size_t columns);

} // namespace cli
