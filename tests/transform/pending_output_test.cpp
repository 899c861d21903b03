// SPDX-License-Identifier: MIT
// The atomic write path: a destination is replaced only by a complete,
// flushed file (permissions kept, a symbolic link followed), and every fault
// (a file-size limit part-way, a read-only folder, a directory, a missing
// folder, a name too long) leaves it as it was with no temporary file beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "support/test_files.h"
#include "support/write_faults.h"
#include "transform/pending_output.h"
#include "transform/temporary_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kOld = "the old contents";
const std::string kNew(20000, 'n'); // larger than the file-size limit below
constexpr long kSmallLimit = 4096;  // bytes a limited child may write to one file

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(PendingOutput, WholeFileReplacesKeepingModeAndLink) {
  testsupport::ScratchDir dir;
  const std::string target = dir.path("target.txt"), link = dir.path("link.txt");
  testsupport::writeFileBytes(target, bytesOf(kOld));
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(symlink("target.txt", link.c_str()), 0);
  ASSERT_TRUE(transform::writeWholeFile(link.c_str(), kNew));
  EXPECT_EQ(testsupport::readFileBytes(target), bytesOf(kNew));
  struct stat info;
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"link.txt", "target.txt"}));
}

TEST(PendingOutput, LongDestinationNameGetsAShorterTemporaryName) {
  testsupport::ScratchDir dir;
  const std::string longest = dir.path(std::string(250, 'a') + ".jpg"); // 254 bytes: fits, ".name.XXXXXX" would not
  EXPECT_EQ(transform::destinationProblem(longest.c_str()), 0);
  EXPECT_TRUE(transform::writeWholeFile(longest.c_str(), kOld)) << std::strerror(errno);
  EXPECT_EQ(testsupport::readFileBytes(longest), bytesOf(kOld));
}

TEST(PendingOutput, FileSizeLimitPartWayKeepsTheOldFile) {
  testsupport::ScratchDir dir;
  const std::string target = dir.path("target.txt");
  testsupport::writeFileBytes(target, bytesOf(kOld));
  const int error = testsupport::runWithFileSizeLimit(
      kSmallLimit, [&] { return transform::writeWholeFile(target.c_str(), kNew) ? 0 : errno; });
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(testsupport::readFileBytes(target), bytesOf(kOld));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"target.txt"}) << "no temporary file left";
}

// Destinations that cannot be written are known before any work, and a
// write attempted anyway fails with the same reason and leaves nothing.
TEST(PendingOutput, UnwritableDestinations) {
  testsupport::ScratchDir dir;
  ASSERT_EQ(mkdir(dir.path("folder").c_str(), 0755), 0);
  testsupport::writeFileBytes(dir.path("file"), bytesOf(kOld));
  const struct {
    const char* name;
    std::string path;
    int error;
  } cases[] = {
      {"a directory", dir.path("folder"), EISDIR},
      {"a path ending in a slash", dir.path("folder") + "/", EISDIR},
      {"a path through a missing folder", dir.path("missing/out.jpg"), ENOENT},
      {"a path through a file", dir.path("file/out.jpg"), ENOTDIR},
      {"a name too long", dir.path(std::string(300, 'a') + ".jpg"), ENAMETOOLONG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(transform::destinationProblem(c.path.c_str()), c.error) << std::strerror(c.error);
    EXPECT_FALSE(transform::writeWholeFile(c.path.c_str(), kNew));
    EXPECT_EQ(testsupport::readFileBytes(dir.path("file")), bytesOf(kOld));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"file", "folder"}));
  }
}

TEST(PendingOutput, ReadOnlyFolder) {
  testsupport::ScratchDir dir;
  const std::string target = dir.path("target.txt");
  testsupport::writeFileBytes(target, bytesOf(kOld));
  testsupport::ReadOnlyDirectory readOnly(dir.dir);
  if (!readOnly.reason.empty()) GTEST_SKIP() << readOnly.reason;
  const int problem = transform::destinationProblem(target.c_str());
  EXPECT_TRUE(problem == EACCES || problem == EPERM || problem == EROFS) << std::strerror(problem);
  EXPECT_FALSE(transform::writeWholeFile(target.c_str(), kNew));
  EXPECT_EQ(testsupport::readFileBytes(target), bytesOf(kOld));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"target.txt"});
}

// Both kinds of temporary file: unnamed ones (O_TMPFILE) and the named
// fallback, chosen for the whole process; restored afterwards.
class BothTemporaryKinds {
 public:
  explicit BothTemporaryKinds(bool unnamed) : was_(transform::unnamedTemporaries()) {
    transform::setUnnamedTemporaries(unnamed);
  }
  ~BothTemporaryKinds() { transform::setUnnamedTemporaries(was_); }

 private:
  bool was_; // the choice before
};

// What stays true with either kind: a new file is made with the umask's
// permissions, a replaced one keeps its mode, extended attributes and (for
// root) owner, a destination that appeared during the run is not replaced,
// and no temporary file is left or still listed.
TEST(PendingOutput, BothKindsOfTemporaryFile) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    BothTemporaryKinds kind(unnamed);
    testsupport::ScratchDir dir;
    const std::string fresh = dir.path("fresh.txt"), old = dir.path("old.txt"), late = dir.path("late.txt");
    ASSERT_TRUE(transform::writeWholeFile(fresh.c_str(), kNew));
    EXPECT_EQ(testsupport::readFileBytes(fresh), bytesOf(kNew));

    testsupport::writeFileBytes(old, bytesOf(kOld));
    ASSERT_EQ(chmod(old.c_str(), 0604), 0);
    const bool root = geteuid() == 0;
    if (root) {
      ASSERT_EQ(chown(old.c_str(), 1234, 5678), 0);
    }
    const bool attributes = setxattr(old.c_str(), "user.kept", "yes", 3, 0) == 0;
    ASSERT_TRUE(transform::writeWholeFile(old.c_str(), kNew));
    struct stat info;
    ASSERT_EQ(stat(old.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    if (root) {
      EXPECT_EQ(info.st_uid, 1234u);
    }
    if (root) {
      EXPECT_EQ(info.st_gid, 5678u);
    }
    char value[4] = {};
    if (attributes) {
      EXPECT_EQ(getxattr(old.c_str(), "user.kept", value, sizeof value), 3);
    }

    // Made while the output was written: someone else's file now.
    transform::PendingOutput output;
    std::FILE* file = output.create(late.c_str());
    ASSERT_NE(file, nullptr);
    std::fputs(kNew.c_str(), file);
    EXPECT_EQ(transform::temporaryFileCount(), unnamed ? 0 : 1);
    EXPECT_EQ(dir.entries().size(), unnamed ? 2u : 3u) << "an unnamed file has no name in the folder";
    testsupport::writeFileBytes(late, bytesOf(kOld));
    EXPECT_FALSE(output.commit());
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(testsupport::readFileBytes(late), bytesOf(kOld));
    EXPECT_EQ(transform::temporaryFileCount(), 0);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"fresh.txt", "late.txt", "old.txt"}));
  }
}

// An edit in place puts its output over the file it read only when that is
// still the file at the name, unchanged: swapped or rewritten meanwhile,
// both files stay as they are.
TEST(PendingOutput, ExpectedDestinationMustStillBeTheFileRead) {
  const struct {
    const char* name;
    bool swap; // another file put at the name (else the same file rewritten)
  } cases[] = {{"swapped", true}, {"rewritten", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    const std::string target = dir.path("photo.jpg"), away = dir.path("away.jpg");
    testsupport::writeFileBytes(target, bytesOf(kOld));
    transform::FileStamp read;
    ASSERT_TRUE(transform::readFileStamp(target.c_str(), &read));
    transform::PendingOutput output;
    output.expectDestination(read);
    std::FILE* file = output.create(target.c_str());
    ASSERT_NE(file, nullptr);
    std::fputs(kNew.c_str(), file);
    if (c.swap) {
      ASSERT_EQ(rename(target.c_str(), away.c_str()), 0);
      testsupport::writeFileBytes(target, bytesOf("another program's file"));
    } else {
      testsupport::writeFileBytes(target, bytesOf("the same file, longer now"));
    }
    EXPECT_FALSE(output.commit());
    EXPECT_EQ(errno, transform::kDestinationChanged);
    EXPECT_NE(testsupport::readFileBytes(target), bytesOf(kNew));
    if (c.swap) {
      EXPECT_EQ(testsupport::readFileBytes(away), bytesOf(kOld));
    }
  }
}

// Named temporaries are listed while they exist, so that a signal handler
// can remove them; removing them all leaves the destination as it was.
TEST(PendingOutput, NamedTemporaryIsListedForSignalHandlers) {
  BothTemporaryKinds kind(false);
  testsupport::ScratchDir dir;
  const std::string target = dir.path("target.txt");
  testsupport::writeFileBytes(target, bytesOf(kOld));
  transform::PendingOutput output;
  ASSERT_NE(output.create(target.c_str()), nullptr);
  EXPECT_EQ(transform::temporaryFileCount(), 1);
  EXPECT_EQ(dir.entries().size(), 2u);
  transform::removeTemporaryFiles(); // what a signal handler does
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"target.txt"});
  EXPECT_EQ(transform::temporaryFileCount(), 0);
  output.discard();
  EXPECT_EQ(testsupport::readFileBytes(target), bytesOf(kOld));
}

// Streams are written, not replaced: a FIFO keeps being a FIFO, and its
// reader gets the whole output at commit, nothing before.
TEST(PendingOutput, FifoReceivesTheBytesAndStaysAFifo) {
  testsupport::ScratchDir dir;
  const std::string fifo = dir.path("out.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(transform::isStreamDestination(fifo.c_str()));
  EXPECT_EQ(transform::destinationProblem(fifo.c_str()), 0);
  std::string received;
  std::thread reader([&] {
    const int fd = open(fifo.c_str(), O_RDONLY);
    char chunk[4096];
    for (ssize_t n; fd >= 0 && (n = read(fd, chunk, sizeof chunk)) > 0;) received.append(chunk, size_t(n));
    if (fd >= 0) close(fd);
  });
  EXPECT_TRUE(transform::writeWholeFile(fifo.c_str(), kNew)) << std::strerror(errno);
  reader.join();
  EXPECT_EQ(received, kNew);
  struct stat info;
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.fifo"});
}

TEST(PendingOutput, DanglingLinkRefused) {
  testsupport::ScratchDir dir;
  const std::string link = dir.path("link.jpg");
  ASSERT_EQ(symlink("missing.jpg", link.c_str()), 0);
  EXPECT_EQ(transform::destinationProblem(link.c_str()), transform::kDanglingLink);
  EXPECT_FALSE(transform::writeWholeFile(link.c_str(), kNew));
  EXPECT_EQ(errno, transform::kDanglingLink);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"link.jpg"});
}

} // namespace
