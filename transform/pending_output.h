// SPDX-License-Identifier: MIT
// An output file that replaces its destination only once it is complete:
// written to a new, uniquely named file beside the destination, flushed to
// the disk and renamed over it at the end; removed again if the work fails.
// Every failure sets errno, so that the caller can say "cannot write PATH:
// REASON"; the destination is then exactly as it was.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace transform {

class PendingOutput {
 public:
  PendingOutput() = default;
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  ~PendingOutput() { discard(); }

  // Creates the temporary file for `destinationPath`; null (errno set) on failure.
  std::FILE* create(const char* destinationPath);
  // Flushes the temporary file to the disk, closes it, gives it the
  // destination's permissions, renames it over the destination and flushes
  // the directory; false (errno set, file removed) on failure.
  bool commit();
  // Closes and removes the temporary file, if any; the destination is untouched.
  void discard();

  std::FILE* file() const { return file_; }
  const std::string& temporaryPath() const { return temporaryPath_; }

 private:
  std::string target_;        // path that is replaced at commit
  std::string temporaryPath_; // the file being written, empty when none
  std::FILE* file_ = nullptr; // open handle of the temporary file
};

// Replaces the file at `destinationPath` by one holding `content`, through a
// PendingOutput; false (errno set, the old file whole) on failure.
bool writeWholeFile(const char* destinationPath, std::string_view content);

// Why `destinationPath` cannot be written, known before any work: 0 when a
// file can be created beside it and put in its place, else the errno value
// (ENAMETOOLONG, EISDIR, ENOENT for a missing folder, EACCES or EROFS...).
int destinationProblem(const char* destinationPath);

// A new, empty, uniquely named file in `directory` whose name ends in
// `suffix`; its path, or an empty text (errno set) on failure.
std::string createUniqueFile(const std::string& directory, const char* prefix, const char* suffix);

// Puts the finished file at `finishedPath` in place of the destination
// (following a symbolic link, keeping the permissions of a file it
// replaces), flushing both to the disk; false (errno set, the finished file
// removed) on failure.
bool replaceFile(const std::string& finishedPath, const char* destinationPath);

// The directory part of a path ("." when it has none).
std::string directoryOf(const std::string& path);

} // namespace transform
