// SPDX-License-Identifier: MIT
// The manual page of quiltkit-cli against its --help.
#include <gtest/gtest.h>

#include "support/cli_runner.h"
#include "support/usage_text.h"

namespace testsupport {
namespace {

// Every command listed by `--help` must have its own entry in the manual page.
TEST(CliManualPage, HasAnEntryForEveryCommandOfHelp) {
  const CliResult help = runCli({"--help"});
  ASSERT_EQ(help.exitCode, 0);
  const std::string page = manualPageText("quiltkit-cli");
  ASSERT_FALSE(page.empty());
  const std::vector<HelpCommand> commands = helpCommands(help.standardOut);
  // At least 6 commands guards against a parser that finds none, which would make the loop pass
  // vacuously.
  ASSERT_GE(commands.size(), 6u) << help.standardOut;
  for (const HelpCommand& command : commands) {
    // Under COMMANDS each entry is ".TP" then ".B NAME ARGS...".
    EXPECT_NE(page.find(".TP\n.B " + command.name + " "), std::string::npos)
        << "docs/man/quiltkit-cli.1.in: no entry \".TP\\n.B " << command.name << " ...\"";
  }
}

TEST(CliManualPage, NamesEveryOptionOfHelp) {
  const CliResult help = runCli({"--help"});
  const std::string page = manualPageText("quiltkit-cli");
  const std::vector<std::string> options = optionsNamed(help.standardOut);
  // At least 10 options, for the same reason as the command count above.
  ASSERT_GE(options.size(), 10u) << help.standardOut;
  for (const std::string& option : options) {
    EXPECT_TRUE(namesOption(page, option)) << "docs/man/quiltkit-cli.1.in does not name " << option;
  }
}

TEST(CliManualPage, OptionsAreFoundAsWholeWords) {
  // Only whole words starting with a dash are options: "drop/logo", "1/2" and "quiltkit-cli" are
  // not, and the comma after "-h" is dropped.
  EXPECT_EQ(optionsNamed("a --x N [--from-right] quiltkit-cli drop/logo -h, e.g. 1/2 -0"),
            (std::vector<std::string>{"--x", "--from-right", "-h", "-0"}));
  // A prefix of a longer option does not count as naming the option.
  EXPECT_FALSE(namesOption("--from-right", "--from"));
  // The roff escapes before each dash still count as the option's name.
  EXPECT_TRUE(namesOption(manualPageText("quiltkit-cli"), "--accept-damaged")); // written \-\-accept\-damaged
}

} // namespace
} // namespace testsupport
