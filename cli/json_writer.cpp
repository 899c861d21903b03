// SPDX-License-Identifier: MIT
// A small writer of one JSON document (RFC 8259) into a string.
#include "cli/json_writer.h"

#include <cstdio>

namespace cli {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

struct Escape {
  char byte;            // the character
  const char* sequence; // its short escape (RFC 8259 section 7)
};

constexpr Escape kEscapes[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"},
                               {'\n', "\\n"}, {'\r', "\\r"},  {'\t', "\\t"}};

// Length of the well-formed UTF-8 sequence at `at` (RFC 3629 section 4), or 0.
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

} // namespace

std::string jsonQuoted(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const Escape* escape = nullptr;
    for (const Escape& e : kEscapes) {
      if (e.byte == c) escape = &e;
    }
    const size_t length = utf8Length(text, i);
    if (escape != nullptr) {
      out += escape->sequence;
    } else if (static_cast<uint8_t>(c) < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
      out += code;
    } else if (length == 0) {
      out += kReplacement;
    } else {
      out.append(text.substr(i, length));
    }
    i += length == 0 ? 1 : length;
  }
  return out + "\"";
}

void JsonWriter::separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (open_.empty()) return;
  if (!open_.back()) text_ += ',';
  open_.back() = false;
}

void JsonWriter::open(char bracket) {
  separate();
  text_ += bracket;
  open_.push_back(true);
}

void JsonWriter::close(char bracket) {
  text_ += bracket;
  open_.pop_back();
}

void JsonWriter::beginObject() { open('{'); }
void JsonWriter::endObject() { close('}'); }
void JsonWriter::beginArray() { open('['); }
void JsonWriter::endArray() { close(']'); }

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  text_ += jsonQuoted(name) + ':';
  afterKey_ = true;
  return *this;
}

void JsonWriter::string(std::string_view text) {
  separate();
  text_ += jsonQuoted(text);
}

void JsonWriter::number(int64_t value) {
  separate();
  text_ += std::to_string(value);
}

void JsonWriter::boolean(bool flag) {
  separate();
  text_ += flag ? "true" : "false";
}

void JsonWriter::null() {
  separate();
  text_ += "null";
}

} // namespace cli
