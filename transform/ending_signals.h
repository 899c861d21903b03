// SPDX-License-Identifier: MIT
// The signals that end a run of either program, and what happens then: no
// temporary file of the run is left behind, and the process ends by the
// signal it got, as a shell expects of an interrupted program.
#pragma once

#include <signal.h>

namespace transform {

// Every catchable signal whose default action ends the process and that a
// user, a terminal or a pipeline sends to a command.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2};

// While it lives, an ending signal removes the process's listed temporary
// files (transform/temporary_files.h) and ends the process by that signal
// at once: for a run of one file, whose output is then as it was.
class CleanupOnSignals {
 public:
  CleanupOnSignals();
  ~CleanupOnSignals();
  CleanupOnSignals(const CleanupOnSignals&) = delete;
  CleanupOnSignals& operator=(const CleanupOnSignals&) = delete;
};

// Removes the listed temporary files and raises `number` with its default
// action (async-signal-safe): the end of a handler.
void endBySignal(int number);

} // namespace transform
