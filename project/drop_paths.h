// SPDX-License-Identifier: MIT
// Paths fixed at start-up: the start directory, the settings file (in it
// or in the user's configuration folder), and the drop files "<settings
// folder><file base>_NxM.jpg", whose size tag N x M names the block size
// (in 8-pixel units) the drop file is made for.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "project/settings_file.h"

namespace project {

constexpr int kLegendCount = 3;   // legends 1..3 (0 means none)
constexpr int kDropPathCount = 4; // logo and the three legends

// A drop file path with the position of its size tag.
struct DropPath {
  std::string path;   // the full path, ending in "_NxM.jpg"
  size_t sizeTag = 0; // index of N; M is two places later
};

// The directory current at start-up with a trailing "/" (none added to an
// empty text or to one that already ends in "/").
std::string startDirectory(const std::string& currentDirectory);
// "quiltkit.inf" in the start directory.
std::string settingsFilePath(const std::string& startDirectory);
// The user's configuration folder as the XDG base directory rules name it:
// $XDG_CONFIG_HOME when it is an absolute path, otherwise $HOME/.config;
// empty when neither is known. Either argument may be null (unset).
std::string configurationHome(const char* xdgConfigHome, const char* home);
// The settings file the program reads and Preferences' Save writes:
// "quiltkit.inf" in the start directory when `exists` finds one there (as
// earlier versions kept it), otherwise "<configurationHome>/quiltkit/quiltkit.inf";
// the start directory's again when there is no configuration folder.
std::string settingsFilePath(const std::string& startDirectory, const std::string& configurationHome,
                             const std::function<bool(const std::string&)>& exists);
// The folder of a file path with its trailing "/" ("" for a bare name).
std::string folderOf(const std::string& path);

// The folder + the file base (backslashes, as written on Windows, made "/")
// + "_xxx.jpg"; an absolute base is taken as it is.
DropPath makeDropPath(const std::string& folder, const std::string& fileBase);
// The logo's and the three legends' drop paths from the preferences' file
// bases, below `folder` (the settings file's).
std::array<DropPath, kDropPathCount> makeDropPaths(const std::string& folder, const Preferences& prefs);
// The path without its "_NxM.jpg" ending.
std::string dropPathBase(const DropPath& drop);

// Writes the size tag for a block size: '0' + width / 8 and '0' + height / 8.
void writeSizeTag(DropPath& drop, int blockWidth, int blockHeight);
// base + "_NxM.jpg" for a block size, the base taken as it is.
std::string dropFilePath(const std::string& base, int blockWidth, int blockHeight);

} // namespace project
