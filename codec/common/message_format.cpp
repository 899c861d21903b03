// SPDX-License-Identifier: MIT
// Building the text of the current message.
//
// The format comes from the codec's table or from the caller's addon table.
// Before it reaches snprintf it is checked: only the conversions that the
// parameters can feed survive (d, i, u, x, X, c with flags, width and
// precision in integer mode; a single leading %s in string mode); any other
// '%' is written out literally, so no table text can make snprintf read a
// missing argument, an integer as a pointer, or store through %n.
#include <cstdio>
#include <cstring>
#include <string>

#include "codec/common/error_manager.h"
#include "codec/common/session.h"

namespace codec {
namespace {

constexpr int kMaxFieldDigits = 3; // widths and precisions above 999 are not conversions here

// Where the message's text comes from; null when the code has none.
const char* lookUpText(const ErrorManager* err, int code) {
  if (err->messageTable != nullptr && code >= 1 && code <= err->lastMessage) return err->messageTable[code];
  if (err->addonMessageTable != nullptr && code >= err->firstAddonMessage && code <= err->lastAddonMessage)
    return err->addonMessageTable[code - err->firstAddonMessage];
  return nullptr;
}

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIntConversion(char c) { return c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X' || c == 'c'; }

// Length of a conversion starting at text[0] == '%' that integer mode may pass
// on (flags, width, precision, integer conversion); 0 when it may not.
size_t intConversionLength(const char* text) {
  size_t n = 1;
  while (isFlag(text[n])) ++n;
  for (int d = 0; isDigit(text[n]); ++d, ++n)
    if (d == kMaxFieldDigits) return 0;
  if (text[n] == '.') {
    ++n;
    for (int d = 0; isDigit(text[n]); ++d, ++n)
      if (d == kMaxFieldDigits) return 0;
  }
  return isIntConversion(text[n]) ? n + 1 : 0;
}

// A copy of `text` in which every '%' that is not an allowed conversion is
// doubled.  In string mode only the leading "%s" stays; in integer mode at
// most kMsgParmInts integer conversions stay.
std::string safeFormat(const char* text, bool stringMode) {
  std::string out;
  int conversions = 0;
  for (size_t i = 0; text[i] != '\0';) {
    if (text[i] != '%') {
      out += text[i++];
      continue;
    }
    if (text[i + 1] == '%') {
      out += "%%";
      i += 2;
      continue;
    }
    size_t len = 0;
    if (stringMode) {
      len = (conversions == 0 && text[i + 1] == 's') ? 2 : 0;
    } else if (conversions < kMsgParmInts) {
      len = intConversionLength(text + i);
    }
    if (len == 0) {
      out += "%%"; // not a conversion we can feed: print the '%' itself
      ++i;
      continue;
    }
    out.append(text + i, len);
    i += len;
    ++conversions;
  }
  return out;
}

} // namespace

void defaultFormatMessage(SessionCommon* session, char* buffer) {
  ErrorManager* err = session->errorManager;
  int code = err->msgCode;
  const char* text = lookUpText(err, code);
  if (text == nullptr) {
    err->msgParm.i[0] = code;
    text = (err->messageTable != nullptr && err->messageTable[0] != nullptr) ? err->messageTable[0]
                                                                             : messageTable[kBogusMessageCode];
  }
  const char* percent = std::strchr(text, '%');
  bool stringMode = percent != nullptr && percent[1] == 's';
  std::string format = safeFormat(text, stringMode);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  if (stringMode) {
    char parm[kMsgParmChars];
    std::memcpy(parm, err->msgParm.s, kMsgParmChars - 1);
    parm[kMsgParmChars - 1] = '\0';
    std::snprintf(buffer, kMsgBufferSize, format.c_str(), parm);
  } else {
    const int32_t* p = err->msgParm.i;
    std::snprintf(buffer, kMsgBufferSize, format.c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
  }
#pragma GCC diagnostic pop
}

} // namespace codec
