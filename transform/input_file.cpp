// SPDX-License-Identifier: MIT
// Inputs, standard input among them.
#include "transform/input_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace transform {

namespace {

constexpr size_t kCopyChunk = 64 * 1024; // bytes read from standard input at a time

std::mutex spoolMutex;      // guards the two below
std::FILE* spool = nullptr; // the copy of standard input (an unnamed file), once made
int spoolError = 0;         // why it could not be made, once tried

// Reads standard input to its end into an unnamed temporary file (tmpfile:
// O_TMPFILE where the folder has it, else a file removed at once).
std::FILE* makeSpool() {
  std::FILE* copy = std::tmpfile();
  if (copy == nullptr) return nullptr;
  std::vector<char> chunk(kCopyChunk);
  for (;;) {
    const ssize_t count = read(STDIN_FILENO, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 || (count > 0 && std::fwrite(chunk.data(), 1, size_t(count), copy) != size_t(count)) ||
        (count == 0 && std::fflush(copy) != 0)) {
      const int error = errno;
      std::fclose(copy);
      errno = error;
      return nullptr;
    }
    if (count == 0) return copy;
  }
}

} // namespace

bool isStandardInput(const char* path) { return std::strcmp(path, kStandardInputName) == 0; }

std::FILE* openInputFile(const char* path) {
  if (!isStandardInput(path)) return std::fopen(path, "rb");
  std::lock_guard<std::mutex> lock(spoolMutex);
  if (spool == nullptr && spoolError == 0) {
    spool = makeSpool();
    if (spool == nullptr) spoolError = errno != 0 ? errno : EIO;
  }
  if (spool == nullptr) {
    errno = spoolError;
    return nullptr;
  }
  // Each open reads the copy from its start through a descriptor of its own.
  const int fd = dup(fileno(spool));
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
    return nullptr;
  }
  std::rewind(file);
  return file;
}

} // namespace transform
