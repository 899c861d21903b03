// SPDX-License-Identifier: MIT
// The command-line program's error manager for codec sessions: a fatal
// codec error becomes a CodecFailure exception carrying the message text;
// every warning (as "warning:" when data was lost, else as "note:") and the
// trace messages up to traceLevel go to stderr, or to the manager's lines
// when it has them.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "codec/common/error_manager.h"

namespace cli {

// A fatal codec error: the message code and its formatted text.
struct CodecFailure : std::runtime_error {
  CodecFailure(int code, const std::string& text, int systemError)
      : std::runtime_error(text), code(code), systemError(systemError) {}
  int code;        // codec message code
  int systemError; // errno when the error was raised (the reason of a failed write)
};

// Installed before a session is created: `session.errorManager = &manager`.
struct CliErrorManager : codec::ErrorManager {
  // `prefix` starts every warning line, before "warning: " or "note: ".
  explicit CliErrorManager(const char* prefix = "quiltkit-cli");
  const char* warningPrefix;                 // start of every warning line (the program and the command)
  std::string lastWarning;                   // text of the last warning shown
  int damage = 0;                            // warnings about lost or concealed data (numWarnings counts the notes too)
  bool quietNotes = false;                   // notes are counted but not shown
  std::vector<std::string>* lines = nullptr; // when set, receives the lines instead of stderr
};

} // namespace cli
