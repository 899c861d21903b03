// SPDX-License-Identifier: MIT
// The project image never replaces a source of its frames or an open file,
// under whatever name it is chosen.
#include <gtest/gtest.h>

#include <unistd.h>

#include "project/project_destination.h"
#include "support/test_files.h"

namespace {

TEST(ProjectDestination, SourcesAndOpenFilesAreRefusedUnderAnyName) {
  testsupport::ScratchDir dir;
  const std::string source = dir.path("photo.jpg"), open = dir.path("open.jpg"), other = dir.path("other.jpg");
  for (const std::string& path : {source, open, other}) testsupport::copyFixture("gray_17x17.jpg", path);
  // A hard link gives the source a second name, and the refusal must see through it.
  ASSERT_EQ(link(source.c_str(), dir.path("hard.jpg").c_str()), 0);
  // A relative symbolic link to the open file, resolved from dir.
  ASSERT_EQ(symlink("open.jpg", dir.path("soft.jpg").c_str()), 0);
  // Each kept path carries the reason shown when the chosen path names the same file.
  const std::vector<project::KeptFile> kept = {{source, "the source of frame 2 of the project"},
                                               {open, "open in a window"}};
  const struct {
    std::string chosen;
    const char* says; // empty: allowed
  } cases[] = {
      {source, "the source of frame 2"},
      {dir.path("hard.jpg"), "the source of frame 2"},
      {open, "open in a window"},
      {dir.path("soft.jpg"), "open in a window"},
      {other, ""},
      {dir.path("new.jpg"), ""},
  };
  // A refusal names the reason from kept and asks for another name. An empty string allows the
  // path, as for an unrelated file or one that does not exist yet.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    const std::string refusal = project::projectDestinationRefusal(c.chosen, kept);
    if (*c.says == '\0') {
      EXPECT_EQ(refusal, "");
    } else {
      EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
      EXPECT_NE(refusal.find("Choose another name"), std::string::npos) << refusal;
    }
  }
}

} // namespace
