// SPDX-License-Identifier: MIT
// Ending signals: temporary files removed, then the signal's own end.
#include "transform/ending_signals.h"

#include "transform/temporary_files.h"

namespace transform {

namespace {

void onEndingSignal(int number) { endBySignal(number); }

} // namespace

void endBySignal(int number) {
  transform::removeTemporaryFiles();
  signal(number, SIG_DFL);
  raise(number); // delivered once the handler returns: the signal is blocked while it runs
}

CleanupOnSignals::CleanupOnSignals() {
  struct sigaction action {};
  action.sa_handler = onEndingSignal;
  sigemptyset(&action.sa_mask);
  for (int number : kEndingSignals) sigaddset(&action.sa_mask, number); // one cleanup at a time
  for (int number : kEndingSignals) sigaction(number, &action, nullptr);
}

CleanupOnSignals::~CleanupOnSignals() {
  for (int number : kEndingSignals) signal(number, SIG_DFL);
}

} // namespace transform
