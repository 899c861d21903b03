// SPDX-License-Identifier: MIT
// Escaping and measuring text for the terminal.
#include "cli/terminal_text.h"

namespace cli {

namespace {

constexpr uint8_t kDelete = 0x7F;   // DEL, a C0-like control
constexpr uint32_t kFirstC1 = 0x80; // U+0080..U+009F: the C1 controls (ECMA-48 section 5.3)
constexpr uint32_t kLastC1 = 0x9F;  // (CSI is U+009B)
constexpr const char* kHexDigits = "0123456789abcdef";

struct Escape {
  char byte;            // the control character
  const char* sequence; // how it is shown
};

constexpr Escape kEscapes[] = {{'\t', "\\t"}, {'\n', "\\n"}, {'\r', "\\r"}};

// Code points shown two columns wide (UAX #11 East Asian Wide and Fullwidth, and emoji).
struct Range {
  uint32_t first; // first code point
  uint32_t last;  // last code point
};

constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// The code point of the well-formed sequence of `length` bytes at `at`.
uint32_t codePoint(std::string_view text, size_t at, size_t length) {
  static constexpr uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07}; // payload of the lead byte, by length
  uint32_t point = static_cast<uint8_t>(text[at]) & kLeadBits[length];
  for (size_t i = 1; i < length; ++i) point = (point << 6) | (static_cast<uint8_t>(text[at + i]) & 0x3F);
  return point;
}

size_t columnsOf(uint32_t point) {
  for (const Range& range : kWide)
    if (point >= range.first && point <= range.last) return 2;
  return 1;
}

// Columns of the character at `at` and its length in bytes (a malformed byte: one column, one byte).
size_t characterAt(std::string_view text, size_t at, size_t* length) {
  *length = utf8Length(text, at);
  if (*length == 0) {
    *length = 1;
    return 1;
  }
  return columnsOf(codePoint(text, at, *length));
}

void appendHex(std::string& out, uint8_t byte) {
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0xF];
}

} // namespace

size_t utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : 0; };
  const auto follows = [&](size_t i, uint8_t low, uint8_t high) { return byte(i) >= low && byte(i) <= high; };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return follows(at + 1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
    const uint8_t high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    return follows(at + 1, low, high) && follows(at + 2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const uint8_t low = lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
    const uint8_t high = lead == 0xF4 ? 0x8F : 0xBF; // nothing beyond U+10FFFF
    return follows(at + 1, low, high) && follows(at + 2, 0x80, 0xBF) && follows(at + 3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

std::string escapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    const size_t length = utf8Length(text, i);
    if (byte < 0x20 || byte == kDelete) {
      const Escape* escape = nullptr;
      for (const Escape& e : kEscapes)
        if (e.byte == text[i]) escape = &e;
      if (escape != nullptr)
        out += escape->sequence;
      else
        appendHex(out, byte);
      ++i;
    } else if (length == 0 || (length == 2 && codePoint(text, i, 2) >= kFirstC1 && codePoint(text, i, 2) <= kLastC1)) {
      for (size_t end = i + (length == 0 ? 1 : length); i < end; ++i) appendHex(out, static_cast<uint8_t>(text[i]));
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

void printLine(std::FILE* stream, std::string_view line) {
  const std::string text = escapeControls(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stream);
}

size_t displayColumns(std::string_view text) {
  size_t columns = 0;
  for (size_t i = 0, length = 0; i < text.size(); i += length) columns += characterAt(text, i, &length);
  return columns;
}

std::string_view leadingColumns(std::string_view text, size_t columns) {
  size_t used = 0, i = 0;
  for (size_t length = 0; i < text.size(); i += length) {
    const size_t width = characterAt(text, i, &length);
    if (used + width > columns) break;
    used += width;
  }
  return text.substr(0, i);
}

std::string_view trailingColumns(std::string_view text, size_t columns) {
  size_t total = displayColumns(text), i = 0;
  for (size_t length = 0; i < text.size() && total > columns; i += length) total -= characterAt(text, i, &length);
  return text.substr(i);
}

} // namespace cli
