// SPDX-License-Identifier: MIT
// Parsing the batch options of quiltkit-cli.
#include "cli/batch_options.h"

#include <sched.h>

#include <cstring>
#include <utility>

namespace cli {

namespace {

constexpr unsigned kMaxJobs = 1024; // more would only be a typing error

} // namespace

Take takeBatchOption(const char* command, int argc, char** argv, int* i, BatchOptions* options) {
  const char* arg = argv[*i];
  if (std::strcmp(arg, "--in-place") == 0) {
    options->inPlace = true;
  } else if (std::strcmp(arg, "-0") == 0) {
    options->nulSeparated = true;
  } else if (std::strcmp(arg, "--keep-time") == 0) {
    options->keepTime = true;
  } else if (std::strcmp(arg, "--out-dir") == 0 || std::strcmp(arg, "--suffix") == 0 ||
             std::strcmp(arg, "--jobs") == 0) {
    const char* value = optionValue(command, argc, argv, i);
    if (value == nullptr) return Take::Error;
    if (*value == '\0') {
      usageError(command, "%s needs a value that is not empty", arg);
      return Take::Error;
    }
    if (std::strcmp(arg, "--out-dir") == 0) {
      options->outDir = value;
    } else if (std::strcmp(arg, "--suffix") == 0) {
      options->suffix = value;
    } else {
      uint32_t jobs = 0;
      if (!parseUnsigned(value, &jobs) || jobs == 0 || jobs > kMaxJobs) {
        usageError(command, "--jobs needs a number from 1 to %u, not '%s'", kMaxJobs, value);
        return Take::Error;
      }
      options->jobs = jobs;
    }
  } else {
    return Take::No;
  }
  *i += 1;
  return Take::Done;
}

std::string batchConflict(const BatchOptions& options) {
  if (options.inPlace && !options.outDir.empty()) return "--in-place and --out-dir exclude each other";
  if (options.inPlace && !options.suffix.empty()) return "--in-place and --suffix exclude each other";
  if (!options.batch() && (options.jobs != 0 || options.nulSeparated))
    return "--jobs and -0 need --in-place, --out-dir or --suffix";
  if (options.suffix.find('/') != std::string::npos) return "--suffix cannot hold a '/'";
  return {};
}

std::vector<std::string> readFileList(std::FILE* stream, bool nulSeparated) {
  const int end = nulSeparated ? '\0' : '\n';
  std::vector<std::string> names;
  std::string name;
  for (int c; (c = std::fgetc(stream)) != EOF;) {
    if (c != end) {
      name.push_back(static_cast<char>(c));
    } else if (!name.empty()) {
      names.push_back(std::move(name));
      name.clear();
    }
  }
  if (!name.empty()) names.push_back(std::move(name));
  return names;
}

unsigned processorCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return 1;
}

} // namespace cli
