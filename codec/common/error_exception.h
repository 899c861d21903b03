// An error manager whose fatal errors become C++ exceptions, for callers
// that want to recover (the command-line program, tests, the drivers).
#pragma once

#include <stdexcept>
#include <string>

#include "codec/common/error_manager.h"

namespace codec {

// A fatal codec error: the formatted message text and its code.
class CodecError : public std::runtime_error {
 public:
  CodecError(const std::string& text, int code) : std::runtime_error(text), code_(code) {}
  int code() const { return code_; } // message code (codec::Msg)

 private:
  int code_; // message code
};

// initErrorManager, then replaces errorExit by one that throws CodecError
// with the current message; nothing is written to the error stream.
ErrorManager* initThrowingErrorManager(ErrorManager* err);

} // namespace codec
