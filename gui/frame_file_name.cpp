// SPDX-License-Identifier: MIT
// Names of saved frames.
#include "gui/frame_file_name.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace gui {

namespace {

constexpr const char* kExtension = ".jpg"; // what saved frames are called
constexpr int kMaxTries = 10000;           // numbered names tried before giving up on a fresh one
constexpr std::string_view kJpegExtensions[] = {".jpg", ".jpeg", ".jpe", ".jfif"}; // kept as typed, in any case

// Whether a file name (the part after the last "/") is a stem and `extension`, in any letter case.
bool hasExtension(std::string_view path, std::string_view extension) {
  const std::string_view name = path.substr(path.rfind('/') + 1); // npos + 1 is 0: the whole path
  if (name.size() <= extension.size()) return false;
  return std::equal(extension.begin(), extension.end(), name.end() - long(extension.size()),
                    [](char e, char c) { return std::tolower(static_cast<unsigned char>(c)) == e; });
}

} // namespace

std::string proposedFramePath(const std::string& imagePath, int frameWidth, int frameHeight,
                              const std::function<bool(const std::string&)>& exists) {
  if (imagePath.empty()) return {};
  const size_t slash = imagePath.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = imagePath.rfind('.');
  const size_t baseEnd = dot == std::string::npos || dot <= nameStart ? imagePath.size() : dot;
  const std::string stem =
      imagePath.substr(0, baseEnd) + "_" + std::to_string(frameWidth) + "x" + std::to_string(frameHeight);
  std::string path = stem + kExtension;
  for (int n = 2; exists(path) && n <= kMaxTries; ++n) path = stem + "-" + std::to_string(n) + kExtension;
  return path;
}

std::string jpegFileName(const std::string& typed) {
  if (typed.empty()) return typed;
  for (std::string_view extension : kJpegExtensions)
    if (hasExtension(typed, extension)) return typed;
  return typed + kExtension;
}

std::string proposedFramePath(const std::string& imagePath, const std::string& folder, int frameWidth, int frameHeight,
                              const std::function<bool(const std::string&)>& exists) {
  if (imagePath.empty() || folder.empty()) return proposedFramePath(imagePath, frameWidth, frameHeight, exists);
  const size_t slash = imagePath.rfind('/');
  const std::string name = slash == std::string::npos ? imagePath : imagePath.substr(slash + 1);
  return proposedFramePath(folder.back() == '/' ? folder + name : folder + "/" + name, frameWidth, frameHeight, exists);
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace gui
