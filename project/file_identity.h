// SPDX-License-Identifier: MIT
// What identifies the file a document or a project frame was loaded from:
// its size, modification time and a fast hash of its contents, so that work
// that reads the file again (Save Frame As, Add Frame, Save Project) can
// tell whether it still is the file shown.
#pragma once

#include <cstdint>
#include <string>

namespace project {

struct FileIdentity {
  bool known = false;       // taken from a file (else there is nothing to compare)
  uint64_t size = 0;        // bytes
  int64_t modifiedNs = 0;   // modification time, nanoseconds since the epoch
  uint64_t contentHash = 0; // fast 64-bit hash of every byte
  bool operator==(const FileIdentity&) const = default;
};

// What the file on disk is against an identity taken earlier.
enum class FileState {
  Same,       // same size and contents (a new modification time alone does not count)
  Changed,    // other contents
  Unreadable, // gone or cannot be read (the error tells why)
};

// The identity of the file at `path`; unknown (error set to the errno value) when it cannot be read.
FileIdentity readFileIdentity(const std::string& path, int* error = nullptr);

// Reads the file again and compares it with `identity` (which must be known).
FileState checkFileIdentity(const std::string& path, const FileIdentity& identity, int* error = nullptr);

// The cheap look for a watcher's notification: size and modification time
// alone, without reading the file; the check at use is checkFileIdentity.
bool looksUnchanged(const std::string& path, const FileIdentity& identity);

// What the user is told: "The file PATH has changed on disk since it was
// opened." for Changed, "The file PATH cannot be read: REASON." for Unreadable.
std::string fileStateMessage(const std::string& path, FileState state, int error);

} // namespace project
