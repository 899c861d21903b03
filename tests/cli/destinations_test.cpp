// SPDX-License-Identifier: MIT
// Where quiltkit-cli writes, made for real: an existing file is replaced only
// with --force, never when it is one of the run's inputs (hard links
// count), never when it is read-only; FIFOs, character devices and standard
// output receive the bytes as streams; `-` reads standard input; batches
// keep the same rules per file; --in-place leaves a file that changed under
// it alone, keeps owner and extended attributes, and splits no hard links
// unless asked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <thread>

#include "support/cli_runner.h"
#include "support/jpeg_judges.h"
#include "support/test_files.h"

namespace {

using namespace testsupport;
using Bytes = std::vector<uint8_t>;

constexpr const char* kPhoto = "ff420_100x75_q2.jpg";
constexpr const char* kOther = "ff422_100x75_q8.jpg";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct stat statOf(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info;
}

// Reads a FIFO to its end in a thread of its own, so that a child may write it.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path)
      : thread_([this, path] {
          const int fd = open(path.c_str(), O_RDONLY);
          char chunk[4096];
          for (ssize_t n; fd >= 0 && (n = read(fd, chunk, sizeof chunk)) > 0;)
            bytes_.insert(bytes_.end(), chunk, chunk + n);
          if (fd >= 0) close(fd);
        }) {}
  const Bytes& bytes() {
    if (thread_.joinable()) thread_.join();
    return bytes_;
  }
  ~FifoReader() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  Bytes bytes_;
  std::thread thread_;
};

// The single forms that name their files: two JPEG names in a row (a glob
// of two photos) are refused, nothing changes, and the message says how
// to replace (--force) and how to change files where they are (--in-place).
TEST(Destinations, ExistingOutputRefusedUnlessForced) {
  const struct {
    std::vector<std::string> args; // {A} and {B} stand for the two files
  } cases[] = {
      {{"orient", "{A}", "{B}"}},
      {{"transcode", "{A}", "{B}"}},
      {{"transpose", "{A}", "{B}"}},
      {{"transverse", "{A}", "{B}"}},
      {{"grayscale", "{A}", "{B}"}},
      {{"rotate", "{A}", "{B}", "90"}},
      {{"crop", "{A}", "{B}", "--trim-borders"}},
      {{"crop", "{A}", "{B}", "16x16"}},
      {{"decode", "{A}", "{B}.ppm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ScratchDir dir;
    const std::string a = dir.path("a.jpg"), b = dir.path("b.jpg");
    copyFixture(kPhoto, a);
    copyFixture(kOther, b);
    if (c.args[0] == "decode") copyFixture(kOther, b + ".ppm");
    std::vector<std::string> args;
    for (const std::string& word : c.args)
      args.push_back(word == "{A}" ? a : word == "{B}" ? b : word == "{B}.ppm" ? b + ".ppm" : word);
    const Bytes before = readFileBytes(args[2]);
    CliResult r = runCli(args);
    EXPECT_EQ(r.exitCode, 1) << r.standardErr;
    EXPECT_TRUE(contains(r.standardErr, "exists") && contains(r.standardErr, "--force")) << r.standardErr;
    if (c.args[0] != "decode") {
      EXPECT_TRUE(contains(r.standardErr, "--in-place")) << r.standardErr;
    }
    EXPECT_EQ(readFileBytes(args[2]), before);
    EXPECT_EQ(readFileBytes(a), readFixture(kPhoto));
    args.push_back("--force");
    r = runCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.standardErr;
    EXPECT_NE(readFileBytes(args[2]), before) << "--force replaces";
    EXPECT_EQ(readFileBytes(a), readFixture(kPhoto));
  }
}

// A destination that is an input under any name is refused even with
// --force: the same path, a hard link, a symbolic link; drop's three names.
TEST(Destinations, InputAsOutputRefusedEvenWithForce) {
  ScratchDir dir;
  const std::string a = dir.path("a.jpg"), logo = dir.path("logo.jpg");
  copyFixture(kPhoto, a);
  copyFixture("gray_17x17.jpg", logo);
  ASSERT_EQ(link(a.c_str(), dir.path("hard.jpg").c_str()), 0);
  ASSERT_EQ(symlink("a.jpg", dir.path("soft.jpg").c_str()), 0);
  const std::vector<std::vector<std::string>> cases = {
      {"rotate", a, a, "90", "--force"},
      {"rotate", a, dir.path("hard.jpg"), "90", "--force"},
      {"transcode", a, dir.path("soft.jpg"), "-f"},
      {"drop", a, logo, logo, "--force"},
      {"drop", a, logo, dir.path("hard.jpg"), "--force"},
      {"join", dir.path("hard.jpg"), logo, a, "--force"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args[2]);
    const CliResult r = runCli(args);
    EXPECT_EQ(r.exitCode, 1) << r.standardErr;
    EXPECT_TRUE(contains(r.standardErr, "input")) << r.standardErr;
    EXPECT_EQ(readFileBytes(a), readFixture(kPhoto));
    EXPECT_EQ(readFileBytes(logo), readFixture("gray_17x17.jpg"));
  }
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.jpg", "hard.jpg", "logo.jpg", "soft.jpg"}));
}

// Read-only files are refused by every form alike; a dangling link is refused.
TEST(Destinations, ReadOnlyAndDanglingLinkRefused) {
  ScratchDir dir;
  const std::string a = dir.path("a.jpg"), locked = dir.path("locked.jpg"), dangling = dir.path("dangling.jpg");
  copyFixture(kPhoto, a);
  copyFixture(kOther, locked);
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  ASSERT_EQ(symlink("missing.jpg", dangling.c_str()), 0);
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"rotate", a, locked, "90", "--force"}, "read-only"},
      {{"rotate", "--in-place", "--force", "90", locked}, "read-only"},
      {{"transcode", a, dangling}, "symbolic link to a missing file"},
      {{"transcode", a, dangling, "--force"}, "symbolic link to a missing file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const CliResult r = runCli(c.args);
    EXPECT_EQ(r.exitCode, 1) << r.standardErr;
    EXPECT_TRUE(contains(r.standardErr, c.says)) << r.standardErr;
  }
  EXPECT_EQ(readFileBytes(locked), readFixture(kOther));
  EXPECT_TRUE(S_ISLNK(statOf(dangling).st_mode));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.jpg", "dangling.jpg", "locked.jpg"}));
}

// Streams: a FIFO receives the output and stays a FIFO; `-`, /dev/stdout
// and /dev/null are written, not replaced; `-` as input reads standard input.
TEST(Destinations, StreamsAreWrittenNotReplaced) {
  ScratchDir dir;
  const std::string a = dir.path("a.jpg"), fifo = dir.path("out.fifo"), file = dir.path("file.jpg");
  copyFixture(kPhoto, a);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(runCli({"transcode", a, file}).exitCode, 0);
  const Bytes expected = readFileBytes(file);
  {
    FifoReader reader(fifo);
    const CliResult r = runCli({"transcode", a, fifo});
    EXPECT_EQ(r.exitCode, 0) << r.standardErr;
    EXPECT_EQ(reader.bytes(), expected);
  }
  EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode)) << "the FIFO is still a FIFO";
  for (const char* out : {"-", "/dev/stdout"}) {
    const CliResult r = runCli({"transcode", a, out});
    EXPECT_EQ(r.exitCode, 0) << r.standardErr;
    EXPECT_EQ(Bytes(r.standardOut.begin(), r.standardOut.end()), expected) << out;
  }
  const struct stat null = statOf("/dev/null");
  EXPECT_EQ(runCli({"transcode", a, "/dev/null"}).exitCode, 0);
  EXPECT_TRUE(S_ISCHR(statOf("/dev/null").st_mode));
  EXPECT_EQ(statOf("/dev/null").st_ino, null.st_ino);
  const Bytes photo = readFixture(kPhoto);
  const CliResult piped = runCli({"transcode", "-", "-"}, {}, 0, std::string(photo.begin(), photo.end()));
  EXPECT_EQ(piped.exitCode, 0) << piped.standardErr;
  EXPECT_EQ(Bytes(piped.standardOut.begin(), piped.standardOut.end()), expected);
  const CliResult trimmed =
      runCli({"crop", "-", dir.path("trim.jpg"), "--trim-borders"}, {}, 0, std::string(photo.begin(), photo.end()));
  EXPECT_EQ(trimmed.exitCode, 0) << "standard input read twice (borders, then the crop): " << trimmed.standardErr;
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.jpg", "file.jpg", "out.fifo", "trim.jpg"}));
}

// Batches keep the rules per file: an existing result is refused (the
// batch goes on) unless --force; a result that is another file of the
// batch is refused even with --force.
TEST(Destinations, BatchResultsFollowTheRulesPerFile) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.path("out").c_str(), 0755), 0);
  const std::string a = dir.path("a.jpg"), b = dir.path("b.jpg"), old = dir.path("out/b.jpg");
  copyFixture(kPhoto, a);
  copyFixture(kOther, b);
  copyFixture(kPhoto, old);
  CliResult r = runCli({"transcode", "--out-dir", dir.path("out"), a, b});
  EXPECT_EQ(r.exitCode, 1) << r.standardErr;
  EXPECT_TRUE(contains(r.standardErr, "out/b.jpg exists")) << r.standardErr;
  EXPECT_TRUE(contains(r.standardErr, "1 written, 1 failed")) << r.standardErr;
  EXPECT_EQ(readFileBytes(old), readFixture(kPhoto));
  r = runCli({"transcode", "--out-dir", dir.path("out"), "--force", a, b});
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_NE(readFileBytes(old), readFixture(kPhoto));
  // sub/a.jpg's result would be ./a.jpg, another file of the batch.
  ASSERT_EQ(mkdir(dir.path("sub").c_str(), 0755), 0);
  copyFixture(kOther, dir.path("sub/a.jpg"));
  r = runCli({"transcode", "--out-dir", dir.dir, "--force", "--jobs", "1", dir.path("sub/a.jpg"), a});
  EXPECT_EQ(r.exitCode, 1) << r.standardErr;
  EXPECT_TRUE(contains(r.standardErr, "a file of the batch")) << r.standardErr;
  EXPECT_EQ(readFileBytes(a), readFixture(kPhoto));
}

// --in-place and hard links: refused without --force (every name keeps the
// old file); with it, only the named one is replaced, as the note says.
TEST(Destinations, InPlaceHardLinks) {
  ScratchDir dir;
  const std::string a = dir.path("a.jpg"), twin = dir.path("twin.jpg");
  copyFixture(kPhoto, a);
  ASSERT_EQ(link(a.c_str(), twin.c_str()), 0);
  CliResult r = runCli({"rotate", "--in-place", "90", a});
  EXPECT_EQ(r.exitCode, 1) << r.standardErr;
  EXPECT_TRUE(contains(r.standardErr, "1 other hard link")) << r.standardErr;
  EXPECT_EQ(readFileBytes(a), readFixture(kPhoto));
  EXPECT_EQ(statOf(a).st_ino, statOf(twin).st_ino);
  r = runCli({"rotate", "--in-place", "--force", "90", a});
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_TRUE(contains(r.standardErr, "this name only")) << r.standardErr;
  EXPECT_NE(readFileBytes(a), readFixture(kPhoto));
  EXPECT_EQ(readFileBytes(twin), readFixture(kPhoto)) << "the other name keeps the old file";
}

// --in-place keeps what belongs to the file: mode, extended attributes and,
// run as root, its owner and group.
TEST(Destinations, InPlaceKeepsOwnerModeAndAttributes) {
  ScratchDir dir;
  const std::string a = dir.path("a.jpg");
  copyFixture(kPhoto, a);
  ASSERT_EQ(chmod(a.c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(a.c_str(), 4321, 8765), 0);
  }
  const char kValue[] = "keep me";
  const bool attributes = setxattr(a.c_str(), "user.quiltkit.test", kValue, sizeof kValue, 0) == 0;
  for (const char* named : {"0", "1"}) {
    SCOPED_TRACE(named);
    const CliResult r = runCli({"rotate", "--in-place", "90", a}, {std::string("QUILTKIT_NAMED_TEMPORARIES=") + named});
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    const struct stat info = statOf(a);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
      EXPECT_EQ(info.st_uid, 4321u);
      EXPECT_EQ(info.st_gid, 8765u);
    }
    if (attributes) {
      char value[sizeof kValue] = {};
      EXPECT_EQ(getxattr(a.c_str(), "user.quiltkit.test", value, sizeof value), ssize_t(sizeof kValue));
      EXPECT_STREQ(value, kValue);
    }
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"a.jpg"});
}

// The file is swapped between the read and the rename: drop --in-place
// opens the base first, then waits for its DROP, a FIFO, while the test
// puts another file at the base's name. Both files stay as they are and the
// file is reported as changed during the run.
TEST(Destinations, InPlaceLeavesAFileChangedDuringTheRun) {
  ScratchDir dir;
  const std::string a = dir.path("a.jpg"), fifo = dir.path("logo.fifo"), moved = dir.path("moved.jpg");
  copyFixture(kPhoto, a);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string err = dir.path("err.txt");
  const pid_t child = startCli({"drop", "--in-place", "--jobs", "1", fifo, a}, err);
  ASSERT_GT(child, 0);
  const int writer = open(fifo.c_str(), O_WRONLY); // returns once the child opens the FIFO: the base is open
  ASSERT_GE(writer, 0);
  ASSERT_EQ(rename(a.c_str(), moved.c_str()), 0);
  copyFixture(kOther, a); // another program's new file at the name
  const Bytes logo = readFixture("gray_17x17.jpg");
  ASSERT_EQ(write(writer, logo.data(), logo.size()), ssize_t(logo.size()));
  close(writer);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const Bytes said = readFileBytes(err);
  const std::string text(said.begin(), said.end());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << text;
  EXPECT_TRUE(contains(text, "changed during the run")) << text;
  EXPECT_EQ(readFileBytes(a), readFixture(kOther));
  EXPECT_EQ(readFileBytes(moved), readFixture(kPhoto));
  unlink(err.c_str());
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.jpg", "logo.fifo", "moved.jpg"}));
}

} // namespace
