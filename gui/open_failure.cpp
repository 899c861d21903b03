// SPDX-License-Identifier: MIT
// Texts of files that could not be opened.
#include "gui/open_failure.h"

#include <cctype>

namespace gui {

namespace {

// The reason as it reads after a colon.
std::string afterColon(std::string reason) {
  if (reason.size() >= 2 && std::isupper(static_cast<unsigned char>(reason[0])) &&
      std::islower(static_cast<unsigned char>(reason[1])))
    reason[0] = char(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason.empty() ? "it cannot be read" : reason;
}

} // namespace

std::string openFailureText(const std::vector<OpenFailure>& failures) {
  if (failures.size() == 1) return "Cannot open " + failures[0].file + ": " + afterColon(failures[0].reason);
  std::string text = "Cannot open " + std::to_string(failures.size()) + " files:";
  for (const OpenFailure& f : failures) text += "\n" + f.file + ": " + afterColon(f.reason);
  return text;
}

} // namespace gui
