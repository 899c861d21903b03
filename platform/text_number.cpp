// SPDX-License-Identifier: MIT
// Reading the number typed into an edit.
#include "platform/text_number.h"

#include <cctype>
#include <climits>
#include <cstdint>

namespace platform {

namespace {

constexpr int kDecimalBase = 10; // digits of a typed number

} // namespace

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

} // namespace platform
