// quiltkit-cli as a child process.
#include "cli_runner.h"

#include <sys/wait.h>

#include <cstdio>

#include "test_files.h"

namespace testsupport {

namespace {

std::string quoted(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string slurp(const std::string& path) {
  const std::vector<uint8_t> bytes = readFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

} // namespace

CliResult runCli(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  const std::string out = tempPath(".out"), err = tempPath(".err");
  std::string command;
  if (!environment.empty()) {
    command = "env";
    for (const std::string& setting : environment) command += " " + quoted(setting);
    command += " ";
  }
  command += quoted(QK_CLI_PATH);
  for (const std::string& a : args) command += " " + quoted(a);
  command += " </dev/null >" + quoted(out) + " 2>" + quoted(err);
  const int status = std::system(command.c_str());
  CliResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.standardOut = slurp(out);
  result.standardErr = slurp(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return result;
}

} // namespace testsupport
