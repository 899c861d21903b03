// SPDX-License-Identifier: MIT
// Running quiltkit-cli from tests.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct CliResult {
  int exitCode = -1;       // the process's exit status
  std::string standardOut; // what it wrote to stdout
  std::string standardErr; // what it wrote to stderr
  long peakKilobytes = 0;  // the process's peak resident memory (its resource usage)
};

// Runs QK_CLI_PATH with the arguments and, when given, extra environment
// variables ("NAME=value"; "NAME=" alone removes NAME), a limit of
// `fileSizeLimit` bytes on every file it writes (0: none; SIGXFSZ ignored,
// so that its writes fail with EFBIG as on a full disk) and the bytes of its
// standard input (else /dev/null).
CliResult runCli(const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
                 long fileSizeLimit = 0, const std::string& standardIn = {});

// Starts QK_CLI_PATH with the arguments, standard input /dev/null and
// standard error into the file `errPath` (standard output to /dev/null); its process
// id. The caller waits for it.
int startCli(const std::vector<std::string>& args, const std::string& errPath);

// The argument vector of QK_CLI_PATH with `args`, for exec (pointing into `args`).
std::vector<char*> cliArgv(const std::vector<std::string>& args);

// Runs another program the same way (found on PATH, like bash or jq).
CliResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment = {}, long fileSizeLimit = 0,
                     const std::string& standardIn = {});

} // namespace testsupport
