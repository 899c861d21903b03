// The command-line program's error manager for codec sessions: a fatal
// codec error becomes a CodecFailure exception carrying the message text;
// every warning and the trace messages up to traceLevel go to stderr, or
// to the manager's lines when it has them.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "codec/common/error_manager.h"

namespace cli {

// A fatal codec error: the message code and its formatted text.
struct CodecFailure : std::runtime_error {
  CodecFailure(int code, const std::string& text) : std::runtime_error(text), code(code) {}
  int code; // codec message code
};

// Installed before a session is created: `session.errorManager = &manager`.
struct CliErrorManager : codec::ErrorManager {
  // `prefix` starts every warning line on stderr (e.g. "quiltkit-cli: warning: ").
  explicit CliErrorManager(const char* prefix = "quiltkit-cli: warning: ");
  const char* warningPrefix;              // start of every warning line
  std::string lastWarning;                // text of the last warning shown
  std::vector<std::string>* lines = nullptr; // when set, receives the lines instead of stderr
};

} // namespace cli
