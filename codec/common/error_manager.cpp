// SPDX-License-Identifier: MIT
// The default error manager: fatal errors, warnings and trace messages.
#include "codec/common/error_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codec/common/session.h"

namespace codec {
namespace {

constexpr int kTraceLevelAllWarnings = 3; // from this trace level on every warning is written
constexpr int kExitStatusFatal = 1;       // process status after a default fatal error

// Writes the message, destroys the session and ends the process.
void defaultErrorExit(SessionCommon* session) {
  session->errorManager->outputMessage(session);
  destroySession(session);
  std::exit(kExitStatusFatal);
}

// Warnings (level < 0): only the first is written unless traceLevel >= 3, all are counted.
// Trace messages: written when their level is within traceLevel.
void defaultEmitMessage(SessionCommon* session, int level) {
  ErrorManager* err = session->errorManager;
  if (level < 0) {
    if (err->numWarnings == 0 || err->traceLevel >= kTraceLevelAllWarnings) err->outputMessage(session);
    ++err->numWarnings;
  } else if (err->traceLevel >= level) {
    err->outputMessage(session);
  }
}

// One line on the standard error stream.
void defaultOutputMessage(SessionCommon* session) {
  char buffer[kMsgBufferSize];
  session->errorManager->formatMessage(session, buffer);
  std::fprintf(stderr, "%s\n", buffer);
}

void defaultResetErrorManager(SessionCommon* session) {
  session->errorManager->numWarnings = 0;
  session->errorManager->msgCode = 0;
}

// Stores the code and up to eight integers (the rest zero).
void storeMessage(SessionCommon* session, int code, std::initializer_list<int> parms) {
  ErrorManager* err = session->errorManager;
  err->msgCode = code;
  std::memset(&err->msgParm, 0, sizeof err->msgParm);
  int slot = 0;
  for (int parm : parms) {
    if (slot == kMsgParmInts) break;
    err->msgParm.i[slot++] = parm;
  }
}

// Calls errorExit, which must not return; ends the process if it does.
[[noreturn]] void leave(SessionCommon* session) {
  session->errorManager->errorExit(session);
  std::abort();
}

} // namespace

ErrorManager* initErrorManager(ErrorManager* err) {
  err->errorExit = defaultErrorExit;
  err->emitMessage = defaultEmitMessage;
  err->outputMessage = defaultOutputMessage;
  err->formatMessage = defaultFormatMessage;
  err->resetErrorManager = defaultResetErrorManager;
  err->traceLevel = 0;
  err->numWarnings = 0;
  err->msgCode = 0;
  err->messageTable = messageTable;
  err->lastMessage = kLastMessage;
  err->addonMessageTable = nullptr;
  err->firstAddonMessage = 0;
  err->lastAddonMessage = 0;
  return err;
}

void fatal(SessionCommon* session, int code, std::initializer_list<int> parms) {
  storeMessage(session, code, parms);
  leave(session);
}

void fatalText(SessionCommon* session, int code, const char* text) {
  ErrorManager* err = session->errorManager;
  err->msgCode = code;
  std::memset(&err->msgParm, 0, sizeof err->msgParm);
  if (text != nullptr) std::strncpy(err->msgParm.s, text, kMsgParmChars - 1);
  leave(session);
}

void warn(SessionCommon* session, int code, std::initializer_list<int> parms) {
  storeMessage(session, code, parms);
  session->errorManager->emitMessage(session, kWarningLevel);
}

void trace(SessionCommon* session, int level, int code, std::initializer_list<int> parms) {
  storeMessage(session, code, parms);
  session->errorManager->emitMessage(session, level);
}

} // namespace codec
