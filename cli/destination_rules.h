// SPDX-License-Identifier: MIT
// The rules every writing command keeps before it writes: an existing file
// is replaced only when the user asked (--force), never when it is one of
// the run's own inputs (links count: files are told apart by device and
// inode), never when it is read-only; a symbolic link to a missing file is
// refused. Standard output, a FIFO and a character device are streams:
// they are written, not replaced, and need no --force.
#pragma once

#include <string>
#include <vector>

namespace cli {

// Why a destination is refused.
enum class Refusal {
  None,         // it may be written
  Exists,       // an existing file, and no --force
  IsInput,      // it is one of the run's inputs
  ReadOnly,     // an existing file without write permission
  DanglingLink, // a symbolic link to a missing file
};

struct DestinationCheck {
  Refusal refusal = Refusal::None; // the verdict
  std::string text;                // "OUT exists ..." in one line; empty when it may be written
  std::string input;               // IsInput: the input it is
};

// The verdict on `output` for a run that reads `inputs` (paths that do not
// name an existing file are passed over), replacing existing files only
// with `force`. Problems of the folder (missing, read-only, a directory at
// that name) are left to the writer, which names them.
DestinationCheck checkDestination(const std::string& output, const std::vector<std::string>& inputs, bool force);

// Whether the file at `path` begins as a JPEG file does (SOI and a marker).
bool looksLikeJpeg(const std::string& path);

} // namespace cli
