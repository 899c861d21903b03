// SPDX-License-Identifier: MIT
// The start directory, where the settings file lives, and the drop file
// paths with their block size tags.
#include <gtest/gtest.h>

#include <string>

#include "project/drop_paths.h"

namespace {

TEST(DropPaths, SettingsFileLivesInTheStartDirectory) {
  struct Case {
    const char* current;
    const char* start;
    const char* settings;
  };
  // startDirectory adds a trailing slash unless one is already there or the path is empty. With an
  // empty current directory, the settings path stays relative.
  const Case cases[] = {
      {"/", "/", "/quiltkit.inf"},
      {"/home/u/work", "/home/u/work/", "/home/u/work/quiltkit.inf"},
      {"/home/u/work/", "/home/u/work/", "/home/u/work/quiltkit.inf"},
      {"", "", "quiltkit.inf"},
  };
  for (const Case& c : cases) {
    const std::string start = project::startDirectory(c.current);
    EXPECT_EQ(start, c.start) << c.current;
    EXPECT_EQ(project::settingsFilePath(start), c.settings) << c.current;
  }
}

TEST(DropPaths, TheSettingsFileOfTheStartDirectoryElseOfTheUsersConfigurationFolder) {
  // The given configuration folder is used only when it is absolute; otherwise it becomes home +
  // "/.config". With no home, or an empty one, the result is empty.
  EXPECT_EQ(project::configurationHome("/home/u/.cfg", "/home/u"), "/home/u/.cfg");
  EXPECT_EQ(project::configurationHome(nullptr, "/home/u"), "/home/u/.config");
  EXPECT_EQ(project::configurationHome("", "/home/u"), "/home/u/.config");
  EXPECT_EQ(project::configurationHome("relative/cfg", "/home/u"), "/home/u/.config"); // the rules ignore it
  EXPECT_EQ(project::configurationHome(nullptr, nullptr), "");
  EXPECT_EQ(project::configurationHome(nullptr, ""), "");

  const struct {
    const char* what;
    const char* configHome;
    bool inStart; // a quiltkit.inf exists in the start directory
    const char* settings;
  } cases[] = {
      {"a file of an earlier version in the start directory", "/home/u/.config", true, "/w/quiltkit.inf"},
      {"none there: the configuration folder's", "/home/u/.config", false, "/home/u/.config/quiltkit/quiltkit.inf"},
      {"a configuration folder given with its slash", "/c/", false, "/c/quiltkit/quiltkit.inf"},
      {"no home at all: the start directory's", "", false, "/w/quiltkit.inf"},
  };
  for (const auto& c : cases) {
    // The predicate stands in for a file-existence check. A settings file already in the start
    // directory wins. Otherwise the file goes under configHome + "/quiltkit/", without a doubled
    // slash. An empty configHome falls back to the start directory.
    const std::string path = project::settingsFilePath("/w/", c.configHome, [&c](const std::string& candidate) {
      return c.inStart && candidate == "/w/quiltkit.inf";
    });
    EXPECT_EQ(path, c.settings) << c.what;
  }
  // folderOf keeps the trailing slash and gives an empty string for a bare file name.
  EXPECT_EQ(project::folderOf("/home/u/.config/quiltkit/quiltkit.inf"), "/home/u/.config/quiltkit/");
  EXPECT_EQ(project::folderOf("quiltkit.inf"), "");
}

TEST(DropPaths, DropFilesLieBesideTheSettingsFileUnlessTheirBaseIsAbsolute) {
  project::Preferences prefs;
  // An absolute base is used as it is. A relative base has its backslashes turned into slashes and
  // is placed under the settings folder. A base left unset gets its default under drop/.
  prefs.LogoFileBase = "/srv/brand/logo";
  prefs.Legend1FileBase = "legends\\first"; // set by hand the Windows way
  const auto drops = project::makeDropPaths(project::folderOf("/home/u/.config/quiltkit/quiltkit.inf"), prefs);
  EXPECT_EQ(drops[0].path, "/srv/brand/logo_xxx.jpg");
  EXPECT_EQ(drops[1].path, "/home/u/.config/quiltkit/legends/first_xxx.jpg");
  EXPECT_EQ(drops[2].path, "/home/u/.config/quiltkit/drop/legend2_xxx.jpg");
}

TEST(DropPaths, FileBaseBelowTheStartDirectoryWithItsSizeTag) {
  project::DropPath drop = project::makeDropPath("/home/u/work/", "art\\brand");
  EXPECT_EQ(drop.path, "/home/u/work/art/brand_xxx.jpg");
  // sizeTag indexes the "xxx" placeholder, which sits 7 characters from the end ("xxx.jpg").
  EXPECT_EQ(drop.sizeTag, drop.path.size() - 7);
  EXPECT_EQ(project::dropPathBase(drop), "/home/u/work/art/brand");
  // The tag digits are block sizes divided by 8, so 16 and 16 give "2x2". They are written over
  // the same three characters, so later calls retag in place.
  project::writeSizeTag(drop, 16, 16);
  EXPECT_EQ(drop.path, "/home/u/work/art/brand_2x2.jpg");
  project::writeSizeTag(drop, 16, 8);
  EXPECT_EQ(drop.path, "/home/u/work/art/brand_2x1.jpg") << "the tag is rewritten in place";

  project::DropPath relative = project::makeDropPath(project::startDirectory(""), "drop\\logo");
  project::writeSizeTag(relative, 8, 8);
  EXPECT_EQ(relative.path, "drop/logo_1x1.jpg") << "no current directory: relative paths";
}

TEST(DropPaths, TagDigitsCountEightPixelUnits) {
  const struct {
    int block;
    char digit;
  } cases[] = {{4, '0'}, {8, '1'}, {12, '1'}, {16, '2'}, {24, '3'}, {32, '4'}};
  for (const auto& c : cases) {
    project::DropPath drop = project::makeDropPath("/", "drop/logo");
    project::writeSizeTag(drop, c.block, 8);
    EXPECT_EQ(drop.path, std::string("/drop/logo_") + c.digit + "x1.jpg") << c.block;
    project::writeSizeTag(drop, 8, c.block);
    EXPECT_EQ(drop.path, std::string("/drop/logo_1x") + c.digit + ".jpg") << c.block;
  }
}

TEST(DropPaths, FourPathsFromThePreferences) {
  project::Preferences prefs;
  prefs.Legend2FileBase = "legends\\second";
  // Only Legend2 is overridden. The other three keep their defaults under drop/, relative to the
  // given folder.
  const auto drops = project::makeDropPaths("/w/", prefs);
  const char* expected[] = {"/w/drop/logo_xxx.jpg", "/w/drop/legend1_xxx.jpg", "/w/legends/second_xxx.jpg",
                            "/w/drop/legend3_xxx.jpg"};
  for (size_t i = 0; i < drops.size(); ++i) {
    EXPECT_EQ(drops[i].path, expected[i]);
    // Every built path has its untagged "xxx" at its sizeTag.
    EXPECT_EQ(drops[i].path.substr(drops[i].sizeTag, 3), "xxx");
  }
}

TEST(DropPaths, AnUnbuiltPathIsLeftAlone) {
  // A default DropPath has an empty path, and writeSizeTag leaves it alone.
  project::DropPath drop;
  project::writeSizeTag(drop, 16, 16);
  EXPECT_EQ(drop.path, "");
}

} // namespace
