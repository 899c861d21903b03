// SPDX-License-Identifier: MIT
// Where a project image may go: never over a source of one of its frames,
// nor over a file open in a window of the program, whatever the name it is
// chosen by (device and inode decide, so links count).
#pragma once

#include <string>
#include <vector>

namespace project {

// A file the project image must not replace, and why.
struct KeptFile {
  std::string path; // the file
  std::string role; // what it is, as the refusal says it: "the source of frame 2", "open in a window"
};

// Why `chosen` must not receive the project image ("The file photo.jpg is
// the source of frame 2 of the project: choose another name."), or empty
// when it may (also when it does not exist yet).
std::string projectDestinationRefusal(const std::string& chosen, const std::vector<KeptFile>& kept);

} // namespace project
