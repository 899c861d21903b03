// SPDX-License-Identifier: MIT
// The options of a batch run, the same for every file command: where the
// results go, where the names of the files come from, how many jobs.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/options.h"

namespace cli {

// How a batch is run.
struct BatchOptions {
  bool inPlace = false;      // --in-place: each file is replaced by its result
  std::string outDir;        // --out-dir DIR: results under DIR with the same names
  std::string suffix;        // --suffix S: S before the extension of each result's name
  bool nulSeparated = false; // -0, --null: names on standard input end with NUL, not a newline
  unsigned jobs = 0;         // --jobs N: files worked on at once; 0: one per processor
  bool keepTime = false;     // --keep-time: results keep the access and modification times of their input

  // Whether the options ask for a batch (else the single form IN OUT).
  bool batch() const { return inPlace || !outDir.empty() || !suffix.empty(); }
};

// The options of batches.
extern const OptionTable kBatchOptions;

// Takes `argument` when it is a batch option, as takeWriteOption does.
Take takeBatchOption(const char* command, const Argument& argument, BatchOptions* options);

// Why the options cannot make a batch (e.g. --in-place with --out-dir); empty when they can.
std::string batchConflict(const BatchOptions& options);

// The names in `stream`: one a line, or each ended by NUL; empty names skipped.
std::vector<std::string> readFileList(std::FILE* stream, bool nulSeparated);

// The number of processors this process may run on (at least 1).
unsigned processorCount();

} // namespace cli
