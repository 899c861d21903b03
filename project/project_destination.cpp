// SPDX-License-Identifier: MIT
// The files a project image must leave alone.
#include "project/project_destination.h"

#include "transform/pending_output.h"

namespace project {

// A chosen file that cannot be stamped, because it does not exist yet or cannot be read, is never
// refused; kept files that cannot be stamped are skipped, and the first kept file found to be the
// same file names the refusal.
std::string projectDestinationRefusal(const std::string& chosen, const std::vector<KeptFile>& kept) {
  transform::FileStamp target;
  if (!transform::readFileStamp(chosen.c_str(), &target)) return {};
  for (const KeptFile& file : kept) {
    transform::FileStamp stamp;
    if (transform::readFileStamp(file.path.c_str(), &stamp) && stamp.sameFile(target))
      return "The file " + chosen + " is " + file.role + ": the project image never replaces it. Choose another name.";
  }
  return {};
}

} // namespace project
