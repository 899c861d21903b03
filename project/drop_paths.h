// SPDX-License-Identifier: MIT
// Paths fixed at start-up: the start directory, the settings file in it, and
// the drop files "<start directory><file base>_NxM.jpg", whose size tag N x M
// names the block size (in 8-pixel units) the drop file is made for.
#pragma once

#include <array>
#include <cstddef>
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

// The start directory + the file base (backslashes made "/") + "_xxx.jpg".
DropPath makeDropPath(const std::string& startDirectory, const std::string& fileBase);
// The logo's and the three legends' drop paths from the preferences' file bases.
std::array<DropPath, kDropPathCount> makeDropPaths(const std::string& startDirectory, const Preferences& prefs);
// The path without its "_NxM.jpg" ending.
std::string dropPathBase(const DropPath& drop);

// Writes the size tag for a block size: '0' + width / 8 and '0' + height / 8.
void writeSizeTag(DropPath& drop, int blockWidth, int blockHeight);
// base + "_NxM.jpg" for a block size, the base taken as it is.
std::string dropFilePath(const std::string& base, int blockWidth, int blockHeight);

} // namespace project
