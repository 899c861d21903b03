// Fatal codec errors as C++ exceptions.
#include "codec/common/error_exception.h"

#include "codec/common/session.h"

namespace codec {

namespace {

// Formats the current message into a local buffer and throws it with its code, so a fatal error
// unwinds to the caller instead of ending the process.
[[noreturn]] void throwingErrorExit(SessionCommon* session) {
  ErrorManager* err = session->errorManager;
  char text[kMsgBufferSize];
  err->formatMessage(session, text);
  throw CodecError(text, err->msgCode);
}

} // namespace

ErrorManager* initThrowingErrorManager(ErrorManager* err) {
  initErrorManager(err);
  err->errorExit = throwingErrorExit;
  return err;
}

} // namespace codec
