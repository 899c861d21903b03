// SPDX-License-Identifier: MIT
// The desktop program's command line.
#include <gtest/gtest.h>

#include <vector>

#include "app/command_line.h"

namespace {

using app::CommandLine;
using Action = CommandLine::Action;

// The program name is put in front as argv[0], the way a real command line has it. That lets each
// case list only its arguments.
CommandLine parse(std::vector<const char*> args) {
  args.insert(args.begin(), "quiltkit");
  return app::parseCommandLine(int(args.size()), args.data());
}

// Each case gives the arguments, the action expected and the files expected. A failure is labelled
// with the case's first argument.
TEST(CommandLine, FilesOptionsAndToolkitOptions) {
  const struct {
    std::vector<const char*> args;
    Action action;
    std::vector<std::string> files;
  } cases[] = {
      {{}, Action::Run, {}},
      {{"a.jpg", "b.jpg"}, Action::Run, {"a.jpg", "b.jpg"}},
      {{"--help", "a.jpg"}, Action::Help, {}},
      {{"a.jpg", "--version"}, Action::Version, {"a.jpg"}},
      {{"-platform", "offscreen", "a.jpg"}, Action::Run, {"a.jpg"}}, // Qt's option and its value
      {{"-reverse", "a.jpg"}, Action::Run, {"a.jpg"}},               // Qt's option without value
      {{"--", "--help", "-x.jpg"}, Action::Run, {"--help", "-x.jpg"}},
      {{"-"}, Action::Run, {"-"}},
      {{"--frobnicate"}, Action::UsageError, {}},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.args);
    // A case with no arguments has no first argument, so its label is empty.
    EXPECT_EQ(line.action, c.action) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(line.files, c.files) << (c.args.empty() ? "" : c.args[0]);
  }
  // For a usage error, the message is checked as well as the action.
  EXPECT_EQ(parse({"--frobnicate"}).error, "unknown option --frobnicate");
}

} // namespace
