// SPDX-License-Identifier: MIT
// Usage texts and manual pages read as words, for the tests that hold the
// manual pages and the shell completion to what --help says.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// A command of quiltkit-cli as its --help lists it.
struct HelpCommand {
  std::string name;  // the command word
  std::string usage; // its synopsis line
};

// The commands under "commands:" of quiltkit-cli --help, in order.
std::vector<HelpCommand> helpCommands(const std::string& help);

// The lines of `help` after the line that starts with `heading`, up to the next empty line.
std::string helpSection(const std::string& help, const std::string& heading);

// The options a text names (--word or -x, not a hyphen inside a word), in order, each once.
std::vector<std::string> optionsNamed(const std::string& text);

// Whether `text` names `option` as a whole word.
bool namesOption(const std::string& text, const std::string& option);

// The roff source docs/man/NAME.1.in with the escapes of dashes and the font changes removed.
std::string manualPageText(const std::string& name);

} // namespace testsupport
