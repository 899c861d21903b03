// SPDX-License-Identifier: MIT
// The plan of a batch: outputs and refusals, from the file system's answers.
#include "cli/batch_plan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "cli/destination_rules.h"
#include "transform/pending_output.h"

namespace cli {

namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH; // write permission for anyone

// A file's identity, whatever path names it.
using FileId = std::pair<dev_t, ino_t>;

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Why `input` (with its status `info`) cannot be replaced in place; empty
// when it can. Mode bits do not stop root's writes, so a file without any
// write permission bit counts as read-only whoever runs the command. A file
// with other hard links is replaced under this name only, and only with
// `force` (the item's note says so).
std::string inPlaceProblem(BatchItem& item, const struct stat& info, bool force) {
  if ((info.st_mode & kAnyWrite) == 0 || access(item.input.c_str(), W_OK) != 0)
    return "read-only (no write permission), left as it is";
  if (info.st_nlink > 1) {
    const std::string others = std::to_string(info.st_nlink - 1) + " other hard link" + (info.st_nlink > 2 ? "s" : "");
    if (!force)
      return "has " + others +
             ", left as it is: replacing it would part this name from them; --force (-f) replaces "
             "this name only";
    item.note = "replaced under this name only; its " + others + " still show the old file";
  }
  return {};
}

// The tracker of what a batch has seen: inputs and outputs by identity and path.
struct Seen {
  std::map<FileId, std::string> shared;       // inputs of every file (a drop image), by identity
  std::map<FileId, std::string> allInputs;    // every file of the batch, by identity (its first name)
  std::map<FileId, std::string> inputs;       // inputs met so far, by identity
  std::map<std::string, std::string> outputs; // planned outputs (by path) and their inputs
  std::map<FileId, std::string> outputFiles;  // planned outputs that exist, by identity
  bool force = false;                         // existing results may be replaced

  std::string refusal(BatchItem& item, const struct stat& info, const BatchOptions& options) {
    const FileId id{info.st_dev, info.st_ino};
    if (auto it = inputs.find(id); it != inputs.end())
      return it->second == item.input ? "given twice, worked on once" : "given twice (also as " + it->second + ")";
    inputs.emplace(id, item.input);
    struct stat out;
    const bool exists = stat(item.output.c_str(), &out) == 0;
    const FileId outId{out.st_dev, out.st_ino};
    if (exists) {
      if (auto it = shared.find(outId); it != shared.end())
        return "its result would replace " + it->second + ", which every file of the batch reads";
    }
    if (options.inPlace) return inPlaceProblem(item, info, force);
    if (exists && outId == id) return "its result would replace it (" + item.output + "); --in-place does that";
    if (exists && S_ISDIR(out.st_mode)) return "its result " + item.output + " is a directory";
    if (auto it = outputs.find(item.output); it != outputs.end())
      return "its result " + item.output + " would also be that of " + it->second;
    if (exists) {
      if (auto it = outputFiles.find(outId); it != outputFiles.end())
        return "its result " + item.output + " would also be that of " + it->second;
      if (auto it = allInputs.find(outId); it != allInputs.end())
        return "its result " + item.output + " would replace " + it->second +
               ", a file of the batch; --in-place changes files where they are";
    }
    if (const DestinationCheck check = checkDestination(item.output, {}, force); check.refusal != Refusal::None)
      return "its result " + check.text;
    if (exists) outputFiles.emplace(outId, item.input);
    outputs.emplace(item.output, item.input);
    return {};
  }
};

} // namespace

std::string batchOutputPath(const std::string& input, const BatchOptions& options) {
  if (options.inPlace) return input;
  std::string name = baseName(input);
  if (!options.suffix.empty()) {
    const size_t dot = name.find_last_of('.');
    name.insert(dot == std::string::npos || dot == 0 ? name.size() : dot, options.suffix);
  }
  if (options.outDir.empty()) return folderOf(input) + name;
  return options.outDir + (options.outDir.back() == '/' ? "" : "/") + name;
}

std::vector<BatchItem> planBatch(const std::vector<std::string>& files, const BatchOptions& options,
                                 const std::vector<std::string>& sharedInputs, bool force) {
  std::vector<BatchItem> items;
  Seen seen;
  seen.force = force;
  for (const std::string& file : files) {
    struct stat info;
    if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      seen.allInputs.emplace(FileId{info.st_dev, info.st_ino}, file);
  }
  for (const std::string& path : sharedInputs) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      seen.shared.emplace(FileId{info.st_dev, info.st_ino}, path);
  }
  for (const std::string& file : files) {
    BatchItem item{file, batchOutputPath(file, options), {}, {}};
    struct stat info;
    if (stat(file.c_str(), &info) != 0)
      item.refusal = std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
      item.refusal = "a directory, not a file";
    else if (!S_ISREG(info.st_mode))
      item.refusal = "not a regular file";
    else
      item.refusal = seen.refusal(item, info, options);
    if (item.refusal.empty()) {
      if (const int problem = transform::destinationProblem(item.output.c_str()); problem != 0)
        item.refusal = "cannot write " + item.output + ": " + transform::outputErrorText(problem);
    }
    items.push_back(std::move(item));
  }
  return items;
}

std::string outDirProblem(const std::string& outDir) {
  struct stat info;
  if (stat(outDir.c_str(), &info) != 0) return "output directory " + outDir + ": " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return "output directory " + outDir + " is not a directory";
  return {};
}

} // namespace cli
