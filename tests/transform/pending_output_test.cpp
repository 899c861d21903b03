// SPDX-License-Identifier: MIT
// The atomic write path: a destination is replaced only by a complete,
// flushed file (permissions kept, a symbolic link followed), and every fault
// (a file-size limit part-way, a read-only folder, a directory, a missing
// folder, a name too long) leaves it as it was with no temporary file beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/test_files.h"
#include "support/write_faults.h"
#include "transform/pending_output.h"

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

} // namespace
