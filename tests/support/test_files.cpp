// SPDX-License-Identifier: MIT
#include "test_files.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

std::vector<uint8_t> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // This reads up to end of file; a file that cannot be opened gives an empty vector, the same as
  // an empty file.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary);
  // ofstream truncates an existing file first, and failures to open or write are not reported.
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// The name is appended after a slash to the directory named by the QK_TEST_DATA macro.
std::string fixturePath(const std::string& name) { return std::string(QK_TEST_DATA) + "/" + name; }

std::vector<uint8_t> readFixture(const std::string& name) { return readFileBytes(fixturePath(name)); }

std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  // Only the exact extension ".jpg" matches; sorting gives tests a fixed order.
  for (const auto& entry : std::filesystem::directory_iterator(QK_TEST_DATA)) {
    if (entry.path().extension() == ".jpg") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> fixtureAndCorpusFiles(const ScratchDir& dir) {
  constexpr size_t kDriverPrefix = 12; // parameter bytes ahead of a drivers corpus file's JPEG data
  std::vector<std::string> files;
  for (const std::string& name : fixtureNames()) files.push_back(fixturePath(name));
  // Corpus folders that do not exist are skipped, so if there are none the list holds only the
  // fixtures.
  for (const std::string folder : {"read", "drivers", "pixels", "exif"}) {
    const std::filesystem::path path = std::string(QK_FUZZ_CORPUS) + "/" + folder;
    if (!std::filesystem::is_directory(path)) continue;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
      if (entry.path().filename().string()[0] != '.') names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      std::vector<uint8_t> bytes = readFileBytes((path / name).string());
      // Drivers files lose their first 12 bytes, and a file shorter than that becomes empty.
      if (folder == "drivers") bytes.erase(bytes.begin(), bytes.begin() + std::min(bytes.size(), kDriverPrefix));
      // The copy is named folder-name.jpg inside dir, so same-named files from different folders
      // do not collide.
      files.push_back(dir.path(folder + "-" + name + ".jpg"));
      writeFileBytes(files.back(), bytes);
    }
  }
  return files;
}

std::string withBeforeEoi(const ScratchDir& dir, const char* fixture, const std::vector<uint8_t>& extra) {
  std::vector<uint8_t> bytes = readFixture(fixture);
  // The extra bytes go before the last two bytes, so the fixture must have at least two.
  bytes.insert(bytes.end() - 2, extra.begin(), extra.end());
  // The copy is named extra-<fixture>, so two calls with the same fixture and dir overwrite each
  // other.
  const std::string path = dir.path(std::string("extra-") + fixture);
  writeFileBytes(path, bytes);
  return path;
}

std::string tempPath(const std::string& suffix) {
  static std::atomic<int> counter{0};
  // The process id separates concurrent test programs, and the atomic counter separates calls, and
  // threads, within one program.
  const std::string name = "qk_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + suffix;
  return (std::filesystem::temp_directory_path() / name).string();
}

ScratchDir::ScratchDir() {
  // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, zero-terminated copy of
  // the template.
  std::string pattern = tempPath("-dir-XXXXXX");
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot create a directory like " + pattern);
  dir = name.data();
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps the destructor from throwing if removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

std::vector<std::string> ScratchDir::entries() const {
  std::vector<std::string> names;
  // Only names are returned, not full paths, and subdirectories are listed too.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void copyFixture(const std::string& fixture, const std::string& path) { writeFileBytes(path, readFixture(fixture)); }

} // namespace testsupport
