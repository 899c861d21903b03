// SPDX-License-Identifier: MIT
// Running a batch: jobs in parallel threads take the files in their order,
// each file's work independent of the others; a stop request (Ctrl+C)
// lets the files in progress finish and begins no other.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "cli/batch_plan.h"
#include "cli/batch_printer.h"

namespace cli {

// The work on one planned item (never called for a refused one).
using ItemWork = std::function<FileOutcome(const BatchItem& item)>;

// Works through `items` with `jobs` threads (at most one per item); a
// refused item fails with its refusal, without work. Once `stop` is set no
// item is begun. Returns when every begun item is done and printed.
void runBatch(const std::vector<BatchItem>& items, const ItemWork& work, unsigned jobs, BatchPrinter& printer,
              const std::atomic<bool>& stop);

// An ending signal (transform/ending_signals.h) while it lives only sets a flag (the
// files in progress finish, no temporary file stays behind); afterwards the
// caller ends the process by the signal caught, as a shell expects of an
// interrupted program. A second signal ends the process at once, its
// temporary files removed.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Set once a signal came.
  const std::atomic<bool>& stop() const;
  // The signal that came, 0 when none.
  int caught() const;
  // Restores the default action of the signal caught and raises it again; returns when none came.
  void endByCaughtSignal();
};

} // namespace cli
