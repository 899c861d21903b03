// SPDX-License-Identifier: MIT
// The start-up paths and the size tags of the drop files.
#include "project/drop_paths.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace project {

namespace {

constexpr const char* kSettingsFileName = "quiltkit.inf";
constexpr std::string_view kDropEnding = "_xxx.jpg"; // size tag placeholder and extension
constexpr size_t kTagOffset = 1;                     // N follows the underscore
constexpr size_t kTagHeightOffset = 2;               // M two places after N
constexpr int kBlockUnit = 8;                        // size tags count 8-pixel units

DropPath withEnding(std::string base) {
  DropPath drop;
  drop.sizeTag = base.size() + kTagOffset;
  drop.path = std::move(base.append(kDropEnding));
  return drop;
}

} // namespace

std::string startDirectory(const std::string& currentDirectory) {
  if (currentDirectory.empty() || currentDirectory.back() == '/') return currentDirectory;
  return currentDirectory + "/";
}

std::string settingsFilePath(const std::string& startDirectory) { return startDirectory + kSettingsFileName; }

DropPath makeDropPath(const std::string& startDirectory, const std::string& fileBase) {
  std::string base = fileBase;
  std::replace(base.begin(), base.end(), '\\', '/'); // bases written on Windows
  return withEnding(startDirectory + base);
}

std::array<DropPath, kDropPathCount> makeDropPaths(const std::string& startDirectory, const Preferences& prefs) {
  std::array<DropPath, kDropPathCount> drops;
  for (int i = 0; i < kDropPathCount; ++i)
    drops[static_cast<size_t>(i)] = makeDropPath(startDirectory, dropFileBase(prefs, i));
  return drops;
}

std::string dropPathBase(const DropPath& drop) { return drop.path.substr(0, drop.sizeTag - kTagOffset); }

void writeSizeTag(DropPath& drop, int blockWidth, int blockHeight) {
  if (drop.sizeTag + kTagHeightOffset >= drop.path.size()) return; // not a drop path
  drop.path[drop.sizeTag] = static_cast<char>('0' + blockWidth / kBlockUnit);
  drop.path[drop.sizeTag + kTagHeightOffset] = static_cast<char>('0' + blockHeight / kBlockUnit);
}

std::string dropFilePath(const std::string& base, int blockWidth, int blockHeight) {
  DropPath drop = withEnding(base);
  writeSizeTag(drop, blockWidth, blockHeight);
  return drop.path;
}

} // namespace project
