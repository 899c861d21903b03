// SPDX-License-Identifier: MIT
// A small writer of one JSON document (RFC 8259) into a string.
#include "cli/json_writer.h"

#include <cmath>
#include <cstdio>

#include "cli/terminal_text.h"

namespace cli {

namespace {

// Builds JSON text piece by piece. Each value method first calls separate, which checks the top of
// open_ to put a comma before every member but a container's first, and writes nothing right after
// a key. jsonQuoted produces every string, key names included. For example, beginObject, key("a"),
// number(1), key("b"), number(2), endObject gives {"a":1,"b":2}.
constexpr const char* kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

struct Escape {
  char byte;            // the character
  const char* sequence; // its short escape (RFC 8259 section 7)
};

constexpr Escape kEscapes[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"},
                               {'\n', "\\n"}, {'\r', "\\r"},  {'\t', "\\t"}};

} // namespace

std::string jsonQuoted(std::string_view text, InvalidUtf8 invalid) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const Escape* escape = nullptr;
    for (const Escape& e : kEscapes) {
      if (e.byte == c) escape = &e;
    }
    // A length of 0 is taken to mean the byte at i does not start valid UTF-8.
    const size_t length = utf8Length(text, i);
    if (escape != nullptr) {
      out += escape->sequence;
    } else if (static_cast<uint8_t>(c) < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
      out += code;
    } else if (length == 0 && invalid == InvalidUtf8::Escaped) {
      char code[8];
      // The doubled backslash makes the JSON value decode to four characters: a backslash, 'x' and
      // two hex digits. Byte 0xFF reads back as \xff.
      std::snprintf(code, sizeof code, "\\\\x%02x", static_cast<unsigned>(static_cast<uint8_t>(c)));
      out += code;
    } else if (length == 0) {
      out += kReplacement;
    } else {
      out.append(text.substr(i, length));
    }
    // Each pass advances at least one byte, so the loop always ends.
    i += length == 0 ? 1 : length;
  }
  return out + "\"";
}

void JsonWriter::separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // Outside any container, no comma is written.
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
  // Closing does not call separate, so the bracket follows the last member directly.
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

void JsonWriter::string(std::string_view text, InvalidUtf8 invalid) {
  separate();
  text_ += jsonQuoted(text, invalid);
}

void JsonWriter::number(int64_t value) {
  separate();
  text_ += std::to_string(value);
}

void JsonWriter::number(double value, int decimals) {
  separate();
  char buffer[64];
  // JSON has no NaN or infinity, so a value that is not finite is written as 0 with the requested
  // decimals.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::isfinite(value) ? value : 0.0);
  text_ += buffer;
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
