// SPDX-License-Identifier: MIT
// The desktop program's command line: quiltkit [--help | --version] [FILE...],
// with the toolkit's own options (such as -platform offscreen) passed on.
#pragma once

#include <string>
#include <vector>

namespace app {

struct CommandLine {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;    // what the program does
  std::vector<std::string> files; // files to open, in order, as given
  std::string error;              // the usage error, for UsageError
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// The text printed by --help.
std::string usageText();

} // namespace app
