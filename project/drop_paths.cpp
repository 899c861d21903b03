// SPDX-License-Identifier: MIT
// The start-up paths and the size tags of the drop files.
#include "project/drop_paths.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace project {

namespace {

constexpr const char* kSettingsFileName = "quiltkit.inf";
constexpr const char* kSettingsFolder = "quiltkit/";     // the program's folder in the configuration folder
constexpr const char* kDefaultConfigFolder = "/.config"; // below the home folder, when XDG_CONFIG_HOME is not set
constexpr std::string_view kDropEnding = "_xxx.jpg";     // size tag placeholder and extension
constexpr size_t kTagOffset = 1;                         // N follows the underscore
constexpr size_t kTagHeightOffset = 2;                   // M two places after N
constexpr int kBlockUnit = 8;                            // size tags count 8-pixel units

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

std::string configurationHome(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') return xdgConfigHome; // a relative one is ignored
  if (home != nullptr && home[0] != '\0') return std::string(home) + kDefaultConfigFolder;
  return {};
}

std::string settingsFilePath(const std::string& startDirectory, const std::string& configurationHome,
                             const std::function<bool(const std::string&)>& exists) {
  const std::string inStart = settingsFilePath(startDirectory);
  if (configurationHome.empty() || exists(inStart)) return inStart;
  return project::startDirectory(configurationHome) + kSettingsFolder + kSettingsFileName;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

DropPath makeDropPath(const std::string& folder, const std::string& fileBase) {
  std::string base = fileBase;
  std::replace(base.begin(), base.end(), '\\', '/'); // bases written on Windows
  return withEnding(base.starts_with('/') ? base : folder + base);
}

std::array<DropPath, kDropPathCount> makeDropPaths(const std::string& folder, const Preferences& prefs) {
  std::array<DropPath, kDropPathCount> drops;
  for (int i = 0; i < kDropPathCount; ++i) drops[static_cast<size_t>(i)] = makeDropPath(folder, dropFileBase(prefs, i));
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
