// SPDX-License-Identifier: MIT
// File identities: the same file reads as Same (also after a mere touch),
// any change of a byte or of the size as Changed, a deleted file or a
// directory as Unreadable, with the user's message for each.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "project/file_identity.h"
#include "support/test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;
using project::FileState;

// Content longer than one read chunk, so that the hash spans several.
Bytes content() {
  // 3 << 20 | 5 is 3145733 bytes. The added i >> 12 term changes the byte pattern every 4096
  // bytes, so separate chunks differ.
  Bytes data(3 << 20 | 5);
  for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 7 + (i >> 12));
  return data;
}

TEST(FileIdentity, TellsWhetherTheFileOnDiskIsTheOneLoaded) {
  testsupport::ScratchDir dir;
  const std::string path = dir.path("photo.jpg");
  const Bytes original = content();
  testsupport::writeFileBytes(path, original);
  const project::FileIdentity identity = project::readFileIdentity(path);
  // known is set only when the file could be read. The recorded size must equal the bytes written.
  ASSERT_TRUE(identity.known);
  EXPECT_EQ(identity.size, original.size());
  EXPECT_EQ(project::checkFileIdentity(path, identity), FileState::Same);
  EXPECT_TRUE(project::looksUnchanged(path, identity));

  const struct {
    const char* name;
    Bytes (*change)(Bytes);
    FileState state;
  } cases[] = {
      {"rewritten alike", [](Bytes b) { return b; }, FileState::Same},
      {"one byte in the middle",
       [](Bytes b) {
         b[b.size() / 2] ^= 1;
         return b;
       },
       FileState::Changed},
      {"the last byte",
       [](Bytes b) {
         b.back() ^= 0x80;
         return b;
       },
       FileState::Changed},
      {"two words swapped",
       [](Bytes b) {
         // Swapping the first two 8-byte words keeps the size and the set of bytes, so the
         // identity must also depend on byte order.
         std::swap_ranges(b.begin(), b.begin() + 8, b.begin() + 8);
         return b;
       },
       FileState::Changed},
      {"one byte longer",
       [](Bytes b) {
         b.push_back(0);
         return b;
       },
       FileState::Changed},
      {"cut short",
       [](Bytes b) {
         b.resize(b.size() - 1);
         return b;
       },
       FileState::Changed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from the original bytes, so the cases do not build on one another.
    testsupport::writeFileBytes(path, c.change(original));
    EXPECT_EQ(project::checkFileIdentity(path, identity), c.state);
  }
  testsupport::writeFileBytes(path, original);
  // UTIME_OMIT keeps the access time. Only the modification time is set, to a fixed value, while
  // the content stays identical.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}}; // a new modification time only
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  // looksUnchanged compares file attributes only, while checkFileIdentity rereads the contents; so
  // a touch alone reads as Same.
  EXPECT_FALSE(project::looksUnchanged(path, identity)) << "the watcher's cheap look notices";
  EXPECT_EQ(project::checkFileIdentity(path, identity), FileState::Same) << "the contents decide";
}

TEST(FileIdentity, DeletedOrUnreadableFilesAndTheMessages) {
  testsupport::ScratchDir dir;
  const std::string path = dir.path("photo.jpg");
  testsupport::writeFileBytes(path, {1, 2, 3});
  const project::FileIdentity identity = project::readFileIdentity(path);
  std::remove(path.c_str());
  int error = 0;
  // The optional out-parameter receives the errno of the failed read. A directory gives EISDIR, a
  // deleted file ENOENT.
  EXPECT_EQ(project::checkFileIdentity(path, identity, &error), FileState::Unreadable);
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(project::readFileIdentity(path, &error).known);
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(project::readFileIdentity(dir.dir, &error).known);
  EXPECT_EQ(error, EISDIR);

  // Each state has its own sentence, and the errno is rendered as the system's text. Same yields
  // an empty message.
  EXPECT_EQ(project::fileStateMessage(path, FileState::Changed, 0),
            "The file " + path + " has changed on disk since it was opened.");
  EXPECT_EQ(project::fileStateMessage(path, FileState::Unreadable, ENOENT),
            "The file " + path + " cannot be read: No such file or directory.");
  EXPECT_EQ(project::fileStateMessage(path, FileState::Same, 0), "");
}

} // namespace
