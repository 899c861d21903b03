// SPDX-License-Identifier: MIT
// Making writing fail for real, without root tricks: a directory nothing can
// be created in, and a child process whose files cannot grow past a limit.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// Makes an existing directory refuse new files while it lives: by its mode
// bits for an ordinary user, by the immutable attribute for root (whom mode
// bits do not stop). `reason` is empty when it worked, else why not (skip).
struct ReadOnlyDirectory {
  explicit ReadOnlyDirectory(const std::string& path);
  ~ReadOnlyDirectory();
  ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
  ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;
  std::string path;       // the directory
  std::string reason;     // why it could not be made read-only, empty when it is
  bool immutable = false; // the immutable attribute was set (else the mode bits were changed)
};

// Runs `work` in a child process whose files cannot grow past `limit` bytes
// (SIGXFSZ ignored, so that writes fail with EFBIG); the child's exit status
// is what `work` returns (-1 when it did not exit normally).
int runWithFileSizeLimit(long limit, const std::function<int()>& work);

} // namespace testsupport
