// SPDX-License-Identifier: MIT
// Usage texts and manual pages read as words.
#include "usage_text.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "test_files.h"

namespace testsupport {

namespace {

// An option: one or two dashes and a word, not preceded by a letter, digit or dash.
const std::regex kOption("(^|[^A-Za-z0-9-])(--?[A-Za-z0-9][A-Za-z0-9-]*)");

struct RoffEscape {
  const char* escape; // as written in the page
  const char* text;   // what it reads as here
};

constexpr RoffEscape kRoffEscapes[] = {{"\\-", "-"}, {"\\fB", ""},   {"\\fI", ""}, {"\\fR", ""},
                                       {"\\fP", ""}, {"\\(mu", "x"}, {"\\&", ""}};

} // namespace

std::vector<HelpCommand> helpCommands(const std::string& help) {
  std::vector<HelpCommand> commands;
  std::istringstream lines(helpSection(help, "commands:"));
  for (std::string line; std::getline(lines, line);) {
    // "  NAME ARGS..." lines; their examples are indented further.
    if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ') {
      commands.push_back({line.substr(2, line.find(' ', 2) - 2), line.substr(2)});
    }
  }
  return commands;
}

std::string helpSection(const std::string& help, const std::string& heading) {
  std::istringstream lines(help);
  std::string section;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (inside && line.empty()) break;
    if (inside) section += line + "\n";
    if (line.compare(0, heading.size(), heading) == 0) inside = true;
  }
  return section;
}

std::vector<std::string> optionsNamed(const std::string& text) {
  std::vector<std::string> options;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kOption); it != std::sregex_iterator(); ++it) {
    const std::string option = (*it)[2];
    if (std::find(options.begin(), options.end(), option) == options.end()) options.push_back(option);
  }
  return options;
}

bool namesOption(const std::string& text, const std::string& option) {
  const std::vector<std::string> named = optionsNamed(text);
  return std::find(named.begin(), named.end(), option) != named.end();
}

std::string manualPageText(const std::string& name) {
  const std::vector<uint8_t> bytes = readFileBytes(std::string(QK_SOURCE_DIR) + "/docs/man/" + name + ".1.in");
  std::string text(bytes.begin(), bytes.end());
  for (const RoffEscape& e : kRoffEscapes) {
    const std::string escape = e.escape;
    for (size_t at = text.find(escape); at != std::string::npos; at = text.find(escape, at)) {
      text.replace(at, escape.size(), e.text);
    }
  }
  return text;
}

} // namespace testsupport
