// SPDX-License-Identifier: MIT
// Signals sent to real quiltkit-cli processes in the middle of their work:
// no temporary file outlives the process, the destination stays as it was,
// and the process ends by the signal it got. The children are caught at a
// known point without any timing: a FIFO destination (or a FIFO frame of a
// join) keeps them waiting once their temporary file exists, and inotify
// tells the test when it does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "support/cli_runner.h"
#include "support/test_files.h"

namespace {

using namespace testsupport;
using Bytes = std::vector<uint8_t>;

constexpr const char* kPhoto = "ff420_100x75_q2.jpg";
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2};
constexpr int kHangGuardMs = 60000; // a child that never gets there fails the test instead of hanging it

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Starts quiltkit-cli with extra environment settings, standard input and
// output /dev/null and standard error into `errPath`.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& errPath) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child != 0) return child;
  for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
  const int in = open("/dev/null", O_RDONLY), out = open("/dev/null", O_WRONLY);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
  for (int number : kSignals) signal(number, SIG_DFL); // as a shell leaves them
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore); // SIGQUIT leaves no core file behind
  std::vector<char*> argv = cliArgv(args);
  execv(argv[0], argv.data());
  _exit(127);
}

// What became of a child: the signal that ended it, or -1.
int endingSignal(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

// Waits (blocking on inotify) until a file shows up in a folder: created,
// or an unnamed one (O_TMPFILE) opened there.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder) : fd_(inotify_init1(IN_CLOEXEC)) {
    inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_OPEN);
  }
  ~FolderWatch() { close(fd_); }
  // The name of the first file created or opened; empty when none came.
  std::string next() {
    alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, kHangGuardMs) != 1) return {};
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    if (length < ssize_t(sizeof(inotify_event))) return {};
    const auto* event = reinterpret_cast<const inotify_event*>(buffer);
    return event->len != 0 ? event->name : "?";
  }

 private:
  int fd_; // the inotify instance
};

// Waits (blocking on inotify) until the file at `path` holds `text`; false when it never does.
bool waitForText(const std::string& path, const std::string& text) {
  const int fd = inotify_init1(IN_CLOEXEC);
  inotify_add_watch(fd, path.c_str(), IN_MODIFY);
  bool found = false;
  for (;;) {
    const Bytes bytes = readFileBytes(path);
    found = contains(std::string(bytes.begin(), bytes.end()), text);
    pollfd p{fd, POLLIN, 0};
    if (found || poll(&p, 1, kHangGuardMs) != 1) break;
    alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
    if (read(fd, buffer, sizeof buffer) <= 0) break;
  }
  close(fd);
  return found;
}

// Whether `child` holds an open file in `folder` that has no name there
// (O_TMPFILE); looks again until it does or the hang guard passes.
bool holdsUnnamedFile(pid_t child, const std::string& folder) {
  const std::string descriptors = "/proc/" + std::to_string(child) + "/fd";
  constexpr int kLookMs = 5;
  for (int waited = 0; waited < kHangGuardMs; waited += kLookMs) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
      const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
      if (contains(target, folder + "/#") && contains(target, "(deleted)")) return true;
    }
    poll(nullptr, 0, kLookMs);
  }
  return false;
}

// A scratch folder with a photo, a FIFO destination and a temporary folder.
struct Scene {
  ScratchDir dir;
  std::string photo = dir.path("a.jpg");
  std::string fifo = dir.path("out.fifo");
  std::string temporary = dir.path("tmp");
  std::string err = dir.path("err.txt");
  Scene() {
    copyFixture(kPhoto, photo);
    mkfifo(fifo.c_str(), 0600);
    mkdir(temporary.c_str(), 0700);
  }
  std::string said() const {
    const Bytes bytes = readFileBytes(err);
    return std::string(bytes.begin(), bytes.end());
  }
  std::vector<std::string> temporaryFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temporary)) names.push_back(entry.path().filename());
    return names;
  }
};

// One file, named temporary files: its output waits, complete, in TMPDIR
// for the FIFO's reader; every ending signal removes it.
TEST(EndingSignals, OneFileRemovesItsNamedTemporaryOnEverySignal) {
  for (int number : kSignals) {
    SCOPED_TRACE(strsignal(number));
    Scene scene;
    FolderWatch watch(scene.temporary);
    const pid_t child = spawn({"transcode", scene.photo, scene.fifo},
                              {"QUILTKIT_NAMED_TEMPORARIES=1", "TMPDIR=" + scene.temporary}, scene.err);
    const std::string name = watch.next();
    ASSERT_FALSE(name.empty()) << scene.said();
    EXPECT_EQ(name[0] == '#', false) << "a named temporary file";
    kill(child, number);
    EXPECT_EQ(endingSignal(child), number) << scene.said();
    EXPECT_TRUE(scene.temporaryFiles().empty());
    EXPECT_EQ(readFileBytes(scene.photo), readFixture(kPhoto));
    unlink(scene.err.c_str());
    EXPECT_EQ(scene.dir.entries(), (std::vector<std::string>{"a.jpg", "out.fifo", "tmp"}));
  }
}

// Unnamed temporary files (O_TMPFILE): the output has no name while it is
// written, so even SIGKILL, which no handler sees, leaves nothing.
TEST(EndingSignals, UnnamedTemporaryLeavesNothingEvenAfterSigkill) {
  Scene scene;
  FolderWatch watch(scene.temporary);
  const pid_t child = spawn({"transcode", scene.photo, scene.fifo}, {"TMPDIR=" + scene.temporary}, scene.err);
  const std::string name = watch.next();
  if (name.empty() || name[0] != '#') {
    kill(child, SIGKILL);
    endingSignal(child);
    GTEST_SKIP() << "the temporary folder's file system has no unnamed files, or inotify does not show them";
  }
  // The child holds a file in the folder that has no name there. The open is
  // reported before the descriptor enters the child's table, so look until
  // it does (the child waits at the FIFO; the guard ends a look that never finds).
  EXPECT_TRUE(holdsUnnamedFile(child, scene.temporary));
  EXPECT_TRUE(scene.temporaryFiles().empty());
  kill(child, SIGKILL);
  EXPECT_EQ(endingSignal(child), SIGKILL);
  EXPECT_TRUE(scene.temporaryFiles().empty());
  unlink(scene.err.c_str());
  EXPECT_EQ(scene.dir.entries(), (std::vector<std::string>{"a.jpg", "out.fifo", "tmp"}));
}

// A batch: the first file's result goes to a FIFO in the output folder, so
// the batch waits there with its temporary file. Every ending signal lets
// that file finish, begins no other, prints the summary and ends the
// process by the signal; nothing is left in either folder.
TEST(EndingSignals, BatchFinishesTheFileInProgressOnEverySignal) {
  for (int number : kSignals) {
    SCOPED_TRACE(strsignal(number));
    Scene scene;
    const std::string out = scene.dir.path("out");
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((out + "/a.jpg").c_str(), 0600), 0);
    copyFixture(kPhoto, scene.dir.path("b.jpg"));
    FolderWatch watch(scene.temporary);
    const pid_t child = spawn({"transcode", "--out-dir", out, "--jobs", "1", scene.photo, scene.dir.path("b.jpg")},
                              {"QUILTKIT_NAMED_TEMPORARIES=1", "TMPDIR=" + scene.temporary}, scene.err);
    ASSERT_FALSE(watch.next().empty()) << scene.said();
    kill(child, number);
    ASSERT_TRUE(waitForText(scene.err, "stopping after the files in progress")) << scene.said();
    // Now the reader comes: the file in progress is written whole.
    const int reader = open((out + "/a.jpg").c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    Bytes received;
    char chunk[4096];
    for (ssize_t n; (n = read(reader, chunk, sizeof chunk)) > 0;) received.insert(received.end(), chunk, chunk + n);
    close(reader);
    EXPECT_EQ(endingSignal(child), number) << scene.said();
    ASSERT_GE(received.size(), 4u);
    EXPECT_EQ(received[0], 0xFF);
    EXPECT_EQ(received[received.size() - 1], 0xD9) << "the whole file, up to its EOI";
    EXPECT_TRUE(contains(scene.said(), "1 written")) << scene.said();
    EXPECT_TRUE(scene.temporaryFiles().empty());
    EXPECT_EQ(std::filesystem::exists(out + "/b.jpg"), false) << "no file begun after the signal";
  }
}

// A second signal while the batch still waits (no reader ever comes) ends
// it at once, its temporary file removed. Two different ones, so that the
// kernel cannot merge them into one.
TEST(EndingSignals, SecondSignalEndsABatchAtOnce) {
  Scene scene;
  const std::string out = scene.dir.path("out");
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((out + "/a.jpg").c_str(), 0600), 0);
  FolderWatch watch(scene.temporary);
  const pid_t child = spawn({"transcode", "--out-dir", out, scene.photo},
                            {"QUILTKIT_NAMED_TEMPORARIES=1", "TMPDIR=" + scene.temporary}, scene.err);
  ASSERT_FALSE(watch.next().empty()) << scene.said();
  kill(child, SIGINT);
  kill(child, SIGTERM);
  const int ended = endingSignal(child); // by the one handled second: threads may take them in either order
  EXPECT_TRUE(ended == SIGINT || ended == SIGTERM) << ended << " " << scene.said();
  EXPECT_TRUE(scene.temporaryFiles().empty());
}

// join reads every frame before it writes: interrupted while it waits for
// its second frame (a FIFO), the old output is intact and no intermediate
// file is left beside it.
TEST(EndingSignals, InterruptedJoinKeepsTheOldOutput) {
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(number));
    Scene scene;
    const std::string output = scene.dir.path("grid.jpg"), frame = scene.dir.path("frame.fifo");
    copyFixture("ff422_100x75_q8.jpg", output);
    ASSERT_EQ(mkfifo(frame.c_str(), 0600), 0);
    const pid_t child = spawn(
        {"join", output, scene.photo, frame + "@16x16+0+0", "--force", "--columns", "2", "--rows", "1"}, {}, scene.err);
    const int writer = open(frame.c_str(), O_WRONLY); // returns once join reads its second frame
    ASSERT_GE(writer, 0);
    kill(child, number);
    EXPECT_EQ(endingSignal(child), number) << scene.said();
    close(writer);
    EXPECT_EQ(readFileBytes(output), readFixture("ff422_100x75_q8.jpg"));
    unlink(scene.err.c_str());
    EXPECT_EQ(scene.dir.entries(), (std::vector<std::string>{"a.jpg", "frame.fifo", "grid.jpg", "out.fifo", "tmp"}));
  }
}

} // namespace
