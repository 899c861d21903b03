// SPDX-License-Identifier: MIT
// A small writer of one JSON document (RFC 8259) into a string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// What becomes of bytes that are not UTF-8 in a JSON string.
enum class InvalidUtf8 {
  Replaced, // U+FFFD, as a name is shown
  Escaped,  // the text "\xHH" (the byte in hex), so that text read from a file is kept whole
};

// Writes values in order; commas and nesting follow from the calls.
// Inside an object every value is preceded by key().
class JsonWriter {
 public:
  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  JsonWriter& key(std::string_view name); // so that the value follows: key("id").number(1)
  void string(std::string_view text, InvalidUtf8 invalid = InvalidUtf8::Replaced);
  void number(int64_t value);
  void number(double value, int decimals); // fixed point, `decimals` digits after the point
  void boolean(bool flag);
  void null();

  // The document written so far.
  const std::string& text() const { return text_; }

 private:
  void separate(); // the comma before a value, unless it follows a key or opens its container
  void open(char bracket);
  void close(char bracket);

  std::string text_;       // the document
  std::vector<bool> open_; // per open container: true while it has no member yet
  bool afterKey_ = false;  // the next value belongs to the key just written
};

// `text` as a JSON string literal: quotes, backslashes and control
// characters escaped, bytes that are not UTF-8 as `invalid` says.
std::string jsonQuoted(std::string_view text, InvalidUtf8 invalid = InvalidUtf8::Replaced);

} // namespace cli
