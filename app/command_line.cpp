// SPDX-License-Identifier: MIT
// Parsing the desktop program's command line.
#include "app/command_line.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace app {

namespace {

// Toolkit options that take the next argument as their value.
constexpr const char* kValueOptions[] = {"-platform",      "-platformpluginpath",
                                         "-platformtheme", "-plugin",
                                         "-style",         "-stylesheet",
                                         "-session",       "-display",
                                         "-geometry",      "-name",
                                         "-title",         "-qwindowgeometry",
                                         "-qwindowicon",   "-qwindowtitle",
                                         "-dialogs",       "-fontengine"};

// Compares the whole argument, case-sensitively, with each listed toolkit option in turn. So
// "-style fusion" takes two arguments, while "-style=fusion" does not match and is skipped as a
// single argument.
bool takesValue(const char* option) {
  return std::any_of(std::begin(kValueOptions), std::end(kValueOptions),
                     [option](const char* o) { return std::strcmp(o, option) == 0; });
}

} // namespace

// Starts at argv[1], skipping the program name. Files are collected in the order given, and the
// first Help, Version or usage-error argument ends the scan. For "quiltkit a.jpg --help b.jpg" the
// result is Help with files ["a.jpg"], and b.jpg is never looked at.
CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool onlyFiles = false; // after "--" every argument is a file
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" counts as a file. arg[1] is read only when arg[0] is '-', so it is never past the
    // terminator.
    if (onlyFiles || arg[0] != '-' || arg[1] == '\0') {
      line.files.push_back(arg);
    } else if (std::strcmp(arg, "--") == 0) {
      // The "--" itself is not kept as a file.
      onlyFiles = true;
    } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      line.action = CommandLine::Action::Help;
      return line;
    } else if (std::strcmp(arg, "--version") == 0) {
      line.action = CommandLine::Action::Version;
      return line;
    } else if (arg[1] == '-') {
      line.action = CommandLine::Action::UsageError;
      line.error = std::string("unknown option ") + arg;
      return line;
    } else if (takesValue(arg)) {
      // Skips the value, e.g. "offscreen" after "-platform". If the option is the last argument, i
      // reaches argc and the loop ends.
      ++i; // the toolkit's option and its value
    }
  }
  return line;
}

std::string usageText() {
  return "usage: quiltkit [FILE...]\n"
         "       quiltkit --help | --version\n\n"
         "Opens each JPEG FILE in its own window. If Quiltkit is already running for\n"
         "this user, the files are handed to it and this start ends at once.\n"
         "Toolkit options such as -platform offscreen are passed to Qt.\n"
         "Exit status: 0 normally, 1 when a file cannot be opened or there is no\n"
         "display, 2 for a usage error.\n";
}

} // namespace app
