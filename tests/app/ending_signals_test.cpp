// SPDX-License-Identifier: MIT
// Signals sent to the desktop program in the middle of a save: no temporary
// file outlives it, and it ends by the signal it got. The child is this test
// program run again: it opens a photo and saves its frame into a FIFO that
// no one reads, so that the save waits, its temporary files made, for the
// signal; inotify tells the parent when the first of them appears.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "app_support/app_harness.h"
#include "support/test_files.h"
#include "transform/ending_signals.h"

namespace {

using namespace testsupport;

constexpr const char* kFifoVariable = "QK_TEST_SAVE_INTO_FIFO"; // set in the child: the FIFO it saves into
constexpr const char* kTestName = "DesktopSignals.SaveInProgressLeavesNoTemporaryFile";
constexpr int kHangGuardMs = 60000; // a child that never starts its save fails the test instead of hanging it
constexpr int kChildFailed = 3;     // the child's exit status when its save ended, which it never should

// The child's part: a save that waits for the FIFO's reader until a signal ends the process.
void saveIntoFifo(const char* fifo) {
  AppHarness h;
  if (h.open("ff420_100x75_q2.jpg") == nullptr) _exit(kChildFailed);
  h.app().m_fileDialogs.save = [fifo](QWidget*, const QString&, const QString&) { return QString(fifo); };
  h.frame().runCommand(ID_FILE_SAVE_COPY_AS);
  _exit(kChildFailed);
}

// Starts this test program again as the child, its output into `errPath`,
// its scratch folders and runtime folder in `tempFolder` (the signal ends it
// before it can remove them, and an earlier test's runtime folder, still
// named in the environment, is gone).
pid_t spawnChild(const std::string& fifo, const std::string& errPath, const std::string& tempFolder) {
  const std::string setting = std::string(kFifoVariable) + "=" + fifo;
  const std::string temp = "TMPDIR=" + tempFolder, runtime = "XDG_RUNTIME_DIR=" + tempFolder;
  const std::string filter = std::string("--gtest_filter=") + kTestName;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child != 0) return child;
  putenv(const_cast<char*>(setting.c_str()));
  putenv(const_cast<char*>("QUILTKIT_NAMED_TEMPORARIES=1"));
  putenv(const_cast<char*>(temp.c_str()));
  putenv(const_cast<char*>(runtime.c_str()));
  const int in = open("/dev/null", O_RDONLY), err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || err < 0 || dup2(in, 0) < 0 || dup2(err, 1) < 0 || dup2(err, 2) < 0) _exit(127);
  for (int number : transform::kEndingSignals) signal(number, SIG_DFL); // as a desktop session leaves them
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore); // SIGQUIT leaves no core file behind
  char* argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()), nullptr};
  execv(argv[0], argv);
  _exit(127);
}

// Blocks until a file is created in `folder`; false when none comes.
bool waitForNewFile(const std::string& folder) {
  const int fd = inotify_init1(IN_CLOEXEC);
  inotify_add_watch(fd, folder.c_str(), IN_CREATE);
  pollfd p{fd, POLLIN, 0};
  const bool created = poll(&p, 1, kHangGuardMs) == 1;
  close(fd);
  return created;
}

std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DesktopSignals, SaveInProgressLeavesNoTemporaryFile) {
  if (const char* fifo = std::getenv(kFifoVariable)) saveIntoFifo(fifo);
  for (int number : transform::kEndingSignals) {
    SCOPED_TRACE(strsignal(number));
    ScratchDir dir;
    const std::string saves = dir.path("saves"), fifo = saves + "/frame.jpg", err = dir.path("err.txt");
    const std::string temp = dir.path("temp");
    mkdir(saves.c_str(), 0700);
    mkdir(temp.c_str(), 0700);
    mkfifo(fifo.c_str(), 0600);
    const pid_t child = spawnChild(fifo, err, temp);
    ASSERT_TRUE(waitForNewFile(saves));
    kill(child, number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::vector<uint8_t> said = readFileBytes(err);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << std::string(said.begin(), said.end());
    EXPECT_EQ(entriesOf(saves), std::vector<std::string>{"frame.jpg"});
  }
}

} // namespace
