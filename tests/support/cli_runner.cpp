// SPDX-License-Identifier: MIT
// quiltkit-cli, or another program, as a child process.
#include "cli_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "test_files.h"

namespace testsupport {

namespace {

std::string slurp(const std::string& path) {
  const std::vector<uint8_t> bytes = readFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The argument vector of `program` with `args`, for exec (pointing into both).
std::vector<char*> programArgv(const char* program, const std::vector<std::string>& args) {
  // const_cast is needed because exec takes non-const char pointers. The pointers refer into
  // `args` and `program`, which must outlive the vector. The list ends with the null entry exec
  // requires.
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// In the child: environment, standard streams, then the program; never returns.
[[noreturn]] void execProgram(const std::string& program, const std::vector<std::string>& args,
                              const std::vector<std::string>& environment, long fileSizeLimit, const std::string& in,
                              const std::string& out, const std::string& err) {
  // "NAME=value" sets NAME, and "NAME=" with nothing after it removes NAME.
  for (const std::string& setting : environment) {
    const size_t equals = setting.find('=');
    const std::string name = setting.substr(0, equals);
    if (equals + 1 == setting.size())
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), setting.c_str() + equals + 1, 1);
  }
  const int i = open(in.c_str(), O_RDONLY);
  const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // All three streams are opened before any dup2, and a failure at any step ends the child with
  // 127 before exec. The output and error files are truncated and readable only by their owner.
  if (i < 0 || o < 0 || e < 0 || dup2(i, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
  if (fileSizeLimit > 0) {
    signal(SIGXFSZ, SIG_IGN); // kept across exec
    // The soft and hard limits are set to the same value, so the child cannot raise the soft one.
    rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  execvp(program.c_str(), programArgv(program.c_str(), args).data());
  // execvp searches PATH and returns only on failure. _exit skips atexit handlers and stdio
  // buffers copied from the parent.
  _exit(127);
}

} // namespace

std::vector<char*> cliArgv(const std::vector<std::string>& args) { return programArgv(QK_CLI_PATH, args); }

int startCli(const std::vector<std::string>& args, const std::string& errPath) {
  // Flushing before fork keeps buffered parent output from being written twice, once by each
  // process.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) execProgram(QK_CLI_PATH, args, {}, 0, "/dev/null", "/dev/null", errPath);
  // The parent gets the child's pid, or −1 when fork failed.
  return child;
}

CliResult runCli(const std::vector<std::string>& args, const std::vector<std::string>& environment, long fileSizeLimit,
                 const std::string& standardIn) {
  return runProgram(QK_CLI_PATH, args, environment, fileSizeLimit, standardIn);
}

CliResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment, long fileSizeLimit, const std::string& standardIn) {
  const std::string out = tempPath(".out"), err = tempPath(".err");
  // Standard input comes from a temporary file only when bytes are given, and otherwise from
  // /dev/null.
  const std::string in = standardIn.empty() ? std::string("/dev/null") : tempPath(".in");
  if (!standardIn.empty()) writeFileBytes(in, std::vector<uint8_t>(standardIn.begin(), standardIn.end()));
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) execProgram(program, args, environment, fileSizeLimit, in, out, err);
  int status = 0;
  rusage usage{};
  CliResult result;
  // wait4 also reports resource usage. The exit code stays −1 when fork or the wait fails or the
  // child is ended by a signal.
  if (child > 0 && wait4(child, &status, 0, &usage) == child) {
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakKilobytes = usage.ru_maxrss;
  }
  // The output files are read even when the child failed, and then removed along with any input
  // file.
  result.standardOut = slurp(out);
  result.standardErr = slurp(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  if (!standardIn.empty()) std::remove(in.c_str());
  return result;
}

} // namespace testsupport
