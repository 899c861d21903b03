// SPDX-License-Identifier: MIT
// What the user reads when files cannot be opened: each file by its name,
// with the reason.
#pragma once

#include <string>
#include <vector>

namespace gui {

// A file that could not be opened.
struct OpenFailure {
  std::string file;   // its name as the user knows it ("kite.jpg")
  std::string reason; // why ("not a JPEG file (it starts with ...)", "No such file or directory")
};

// "Cannot open kite.jpg: not a JPEG file (...)" for one file; for more,
// "Cannot open 2 files:" and a line "kite.jpg: ..." for each. A reason
// that starts with a capital followed by a small letter ("Bogus marker
// length") starts small after the colon; "JPEG ..." stays as it is.
std::string openFailureText(const std::vector<OpenFailure>& failures);

} // namespace gui
