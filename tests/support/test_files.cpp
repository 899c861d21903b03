#include "test_files.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testsupport {

std::vector<uint8_t> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::string fixturePath(const std::string& name) { return std::string(QK_TEST_DATA) + "/" + name; }

std::vector<uint8_t> readFixture(const std::string& name) { return readFileBytes(fixturePath(name)); }

std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(QK_TEST_DATA)) {
    if (entry.path().extension() == ".jpg") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string tempPath(const std::string& suffix) {
  static std::atomic<int> counter{0};
  const std::string name = "qk_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + suffix;
  return (std::filesystem::temp_directory_path() / name).string();
}

} // namespace testsupport
