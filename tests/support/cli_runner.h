// Running quiltkit-cli from tests.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct CliResult {
  int exitCode = -1;       // the process's exit status
  std::string standardOut; // what it wrote to stdout
  std::string standardErr; // what it wrote to stderr
};

// Runs QK_CLI_PATH with the arguments (each quoted for the shell) and, when
// given, extra environment variables ("NAME=value").
CliResult runCli(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

} // namespace testsupport
