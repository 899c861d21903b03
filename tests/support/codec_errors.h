// SPDX-License-Identifier: MIT
// Test helpers: an error manager whose errorExit throws, and sessions made
// with the codec's common create step.
#pragma once

#include <stdexcept>
#include <string>

#include "codec/common/error_manager.h"
#include "codec/common/session.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_session.h"

namespace testsupport {

// What a fatal error raised: its code and formatted text.
struct CodecError : std::runtime_error {
  CodecError(int code, const std::string& text) : std::runtime_error(text), code(code) {}
  int code; // msgCode at the time of errorExit
};

// errorExit that formats the message and throws CodecError.
void throwingErrorExit(codec::SessionCommon* session);

// An error manager with the defaults and throwingErrorExit; also records
// every message that outputMessage writes.
struct ThrowingErrorManager : codec::ErrorManager {
  ThrowingErrorManager();
  std::string written;  // the lines outputMessage produced, newline-separated
  int writtenCount = 0; // number of lines written
};

// A decoder or encoder session created by the common create step only.
struct DecoderSession {
  DecoderSession();
  ~DecoderSession();
  ThrowingErrorManager errors;        // its error manager
  codec::DecompressSession session{}; // the record
};

struct EncoderSession {
  EncoderSession();
  ~EncoderSession();
  ThrowingErrorManager errors;      // its error manager
  codec::CompressSession session{}; // the record
};

// Runs f and returns the code of the CodecError it throws, or -1 when none.
template <typename F>
int fatalCode(F&& f) {
  try {
    f();
  } catch (const CodecError& e) {
    return e.code;
  }
  return -1;
}

} // namespace testsupport
