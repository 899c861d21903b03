// SPDX-License-Identifier: MIT
// The files a project image must leave alone.
#include "project/project_destination.h"

#include <sys/stat.h>

namespace project {

std::string projectDestinationRefusal(const std::string& chosen, const std::vector<KeptFile>& kept) {
  struct stat target;
  if (stat(chosen.c_str(), &target) != 0) return {};
  for (const KeptFile& file : kept) {
    struct stat info;
    if (stat(file.path.c_str(), &info) == 0 && info.st_dev == target.st_dev && info.st_ino == target.st_ino)
      return "The file " + chosen + " is " + file.role + ": the project image never replaces it. Choose another name.";
  }
  return {};
}

} // namespace project
