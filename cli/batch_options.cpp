// SPDX-License-Identifier: MIT
// Parsing the batch options of quiltkit-cli.
#include "cli/batch_options.h"

#include <sched.h>

#include <cstring>
#include <utility>

namespace cli {

namespace {

// Upper bound for --jobs; takeBatchOption rejects any larger number with a usage error.
constexpr unsigned kMaxJobs = 1024; // more would only be a typing error

// Entries whose third field is nullptr take no value; takeBatchOption reads a value only for
// --out-dir, --suffix and --jobs.
constexpr Option kBatchOptionList[] = {
    {"--in-place", 0, nullptr, "each file replaced by its result (atomically; its mode kept)"},
    {"--out-dir", 'o', "DIR", "results under DIR with the same names"},
    {"--suffix", 0, "S", "S before each result's extension (beside the input, or in DIR)"},
    {"--null", '0', nullptr, "the names on standard input end with NUL, not a newline"},
    {"--jobs", 'j', "N", "files worked on at once (default: one per processor)"},
    {"--keep-time", 0, nullptr, "each result keeps its input's access and modification times"},
};

} // namespace

const OptionTable kBatchOptions = kBatchOptionList;

// Returns No for an argument it does not know, so the caller can try another table; Done once the
// value is stored; Error after a usage error is printed. A repeated option overwrites the earlier
// one, so "-j 2 -j 4" runs 4 jobs.
Take takeBatchOption(const char* command, const Argument& argument, BatchOptions* options) {
  const char* value = argument.value;
  if (argument.is("--in-place")) {
    options->inPlace = true;
  } else if (argument.is("--null")) {
    options->nulSeparated = true;
  } else if (argument.is("--keep-time")) {
    options->keepTime = true;
  } else if (argument.is("--out-dir") || argument.is("--suffix") || argument.is("--jobs")) {
    // An empty --out-dir or --suffix would leave batch() false and be silently ignored, so it is
    // refused here instead.
    if (*value == '\0') {
      usageError(command, "%s needs a value that is not empty", argument.name());
      return Take::Error;
    }
    if (argument.is("--out-dir")) {
      options->outDir = value;
    } else if (argument.is("--suffix")) {
      options->suffix = value;
    } else {
      uint32_t jobs = 0;
      // 0 is refused because BatchOptions uses 0 for one job per processor; "8" gives 8, while "0"
      // and "2000" are errors.
      if (!parseUnsigned(value, &jobs) || jobs == 0 || jobs > kMaxJobs) {
        usageError(command, "--jobs needs a number from 1 to %u, not '%s'", kMaxJobs, value);
        return Take::Error;
      }
      options->jobs = jobs;
    }
  } else {
    return Take::No;
  }
  return Take::Done;
}

// Checks run in this order and only the first conflict found is reported.
std::string batchConflict(const BatchOptions& options) {
  if (options.inPlace && !options.outDir.empty()) return "--in-place and --out-dir exclude each other";
  if (options.inPlace && !options.suffix.empty()) return "--in-place and --suffix exclude each other";
  // jobs is 0 only when --jobs was not given, since takeBatchOption never stores 0.
  if (!options.batch() && (options.jobs != 0 || options.nulSeparated))
    return "--jobs and -0 need --in-place, --out-dir or --suffix";
  // batchOutputPath inserts the suffix into the base name, so a '/' would put the result in
  // another directory.
  if (options.suffix.find('/') != std::string::npos) return "--suffix cannot hold a '/'";
  return {};
}

// Reads byte by byte until EOF (a read error also ends the list). Separators are dropped and runs
// of them give no empty names; a last name without a final separator is still kept, so "a\n\nb"
// gives {"a", "b"}.
std::vector<std::string> readFileList(std::FILE* stream, bool nulSeparated) {
  const int end = nulSeparated ? '\0' : '\n';
  std::vector<std::string> names;
  std::string name;
  for (int c; (c = std::fgetc(stream)) != EOF;) {
    if (c != end) {
      name.push_back(static_cast<char>(c));
    } else if (!name.empty()) {
      names.push_back(std::move(name));
      // Puts the moved-from string back into a known empty state before the next name.
      name.clear();
    }
  }
  if (!name.empty()) names.push_back(std::move(name));
  return names;
}

unsigned processorCount() {
  cpu_set_t set;
  // Counts the processors in this process's affinity mask; if the call fails or the mask is empty,
  // it falls back to 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return 1;
}

} // namespace cli
