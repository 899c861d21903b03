// SPDX-License-Identifier: MIT
// Error manager: fatal errors, warnings and trace messages by code.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "codec/common/messages.h"

namespace codec {

struct SessionCommon;

constexpr int kMsgParmInts = 8;     // integer parameters of a message
constexpr int kMsgParmChars = 80;   // string parameter, terminator included
constexpr int kMsgBufferSize = 200; // formatMessage output buffer
constexpr int kWarningLevel = -1;   // emitMessage level of a warning

// Parameters of the current message: integers or one string.
union MsgParm {
  int32_t i[kMsgParmInts]; // integers, in the order of the format's conversions
  char s[kMsgParmChars];   // string parameter, NUL-terminated
};

struct ErrorManager {
  void (*errorExit)(SessionCommon* session);                   // report a fatal error; never returns
  void (*emitMessage)(SessionCommon* session, int level);      // route a warning (-1) or trace (>= 0)
  void (*outputMessage)(SessionCommon* session);               // format and write the current message
  void (*formatMessage)(SessionCommon* session, char* buffer); // text into a kMsgBufferSize buffer
  void (*resetErrorManager)(SessionCommon* session);           // clear warnings and message code
  int32_t msgCode;                                             // code of the current message
  MsgParm msgParm;                                             // its parameters
  int32_t traceLevel;                                          // highest trace level output
  int32_t numWarnings;                                         // warnings since the last reset
  const char* const* messageTable;                             // the codec's texts, indexed by code
  int32_t lastMessage;                                         // highest code of messageTable
  const char* const* addonMessageTable;                        // the caller's extra texts, or null
  int32_t firstAddonMessage;                                   // first code of the addon table
  int32_t lastAddonMessage;                                    // last code of the addon table
};

// Installs the default operations and clears the message state (msgParm kept).
ErrorManager* initErrorManager(ErrorManager* err);

// The default formatMessage: the text of msgCode with its parameters,
// bounded to kMsgBufferSize; never fails and never lets data drive a conversion.
void defaultFormatMessage(SessionCommon* session, char* buffer);

// Raising messages: the convention of every codec module.
[[noreturn]] void fatal(SessionCommon* session, int code, std::initializer_list<int> parms = {});
[[noreturn]] void fatalText(SessionCommon* session, int code, const char* text);
void warn(SessionCommon* session, int code, std::initializer_list<int> parms = {});
void trace(SessionCommon* session, int level, int code, std::initializer_list<int> parms = {});

} // namespace codec
