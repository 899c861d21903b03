// The Define Frame values and the text of the dialog's four edits.
#include "gui/define_frame.h"

#include <cctype>
#include <climits>
#include <cstdint>

namespace gui {

namespace {

constexpr int kDecimalBase = 10;

std::string offsetText(int offset) { return offset < 0 ? std::string() : std::to_string(offset); }

std::string_view cut(const std::string& text) {
  return std::string_view(text).substr(0, kEditTextLimit);
}

} // namespace

std::array<std::string, 4> defineFrameEditTexts(const DefineFrameValues& values) {
  return {std::to_string(values.m_nDefineWidth), std::to_string(values.m_nDefineHeight), offsetText(values.m_nDefineX), offsetText(values.m_nDefineY)};
}

void readDefineFrameEdits(const std::array<std::string, 4>& texts, DefineFrameValues& values) {
  values.m_nDefineWidth = textToInt(cut(texts[EditWidth]));
  values.m_nDefineHeight = textToInt(cut(texts[EditHeight]));
  if (!cut(texts[EditX]).empty()) values.m_nDefineX = textToInt(cut(texts[EditX]));
  if (!cut(texts[EditY]).empty()) values.m_nDefineY = textToInt(cut(texts[EditY]));
}

int textToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) i++;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The magnitude stops growing once it is past every int, so it never overflows.
  const int64_t limit = negative ? -int64_t{INT_MIN} : int64_t{INT_MAX};
  int64_t magnitude = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); i++) {
    magnitude = magnitude * kDecimalBase + (text[i] - '0');
    if (magnitude > limit) magnitude = limit;
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

} // namespace gui
