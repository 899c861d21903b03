// SPDX-License-Identifier: MIT
// The named temporary files that exist at this moment, process-wide, so
// that a signal handler can remove them before the process ends: files
// written beside a destination where the file system has no unnamed ones
// (O_TMPFILE), the hidden name an output passes through on its way over
// a file, and a join's intermediate files. Registering and forgetting take
// no lock; removeTemporaryFiles is async-signal-safe.
#pragma once

#include <string>

namespace transform {

struct TemporaryFileSlot; // one entry of the list, reused once forgotten

// Adds `path` to the list; the slot forgets it again. Null when the memory
// for the entry cannot be had (the file is then only removed by its owner).
TemporaryFileSlot* rememberTemporaryFile(const std::string& path);

// Takes the path of `slot` (null does nothing) off the list.
void forgetTemporaryFile(TemporaryFileSlot* slot);

// Creates a new file in `directory` named PREFIX + six random letters +
// SUFFIX (mode 0600), listed before it exists so that no signal can leave
// it behind; its open descriptor (the slot and path set), or -1 (errno set).
int createListedFile(const std::string& directory, const std::string& prefix, const char* suffix, std::string* path,
                     TemporaryFileSlot** slot);

// Removes every listed file and empties the list; safe in a signal handler
// (it only exchanges pointers and calls unlink), also while other threads
// add and forget files. An entry removed so is never given back.
void removeTemporaryFiles();

// The number of files on the list (for tests).
int temporaryFileCount();

// A named temporary file that lives as long as the object: created empty
// and listed, removed and forgotten by the destructor unless kept.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&& other) noexcept;
  ~TemporaryFile() { remove(); }

  // Creates a new, empty, hidden file in `directory` named PREFIX + random
  // letters + SUFFIX; false (errno set) on failure.
  bool create(const std::string& directory, const char* prefix, const char* suffix);
  // Takes the file off the list without removing it (it was renamed away).
  void release();
  // Removes the file and takes it off the list.
  void remove();

  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty(); }

 private:
  std::string path_;                  // the file, empty when none
  TemporaryFileSlot* slot_ = nullptr; // its entry in the list
};

} // namespace transform
