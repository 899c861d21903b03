// SPDX-License-Identifier: MIT
// Planning a batch: for every file named, where its result goes, or why it
// is not worked on (missing, a directory, given twice, read-only, a result
// that exists (without --force), would land on another's or on an input of
// the batch, or cannot be written; with --in-place a file with other hard
// links, without --force). Nothing is written.
#pragma once

#include <string>
#include <vector>

#include "cli/batch_options.h"

namespace cli {

// One file of a batch.
struct BatchItem {
  std::string input;   // the file as named
  std::string output;  // where its result goes (the input itself with --in-place)
  std::string refusal; // why it is not worked on; empty when it is
  std::string note;    // said of the file when its result is written (e.g. other hard links kept apart)
};

// The result's path for `input`: the input itself with --in-place; else in
// the output folder (the input's own without --out-dir) under the input's
// name, with the suffix before its extension.
std::string batchOutputPath(const std::string& input, const BatchOptions& options);

// The items of a batch over `files`, in their order. `sharedInputs` are
// the command's own operands (a drop image): those that are files are read
// by every job and must not be replaced by a result. `force` lets a result
// replace an existing file that is not an input (and --in-place replace one
// name of a file with other hard links).
std::vector<BatchItem> planBatch(const std::vector<std::string>& files, const BatchOptions& options,
                                 const std::vector<std::string>& sharedInputs = {}, bool force = false);

// Why `outDir` cannot take results (missing, not a directory); empty when it can.
std::string outDirProblem(const std::string& outDir);

} // namespace cli
