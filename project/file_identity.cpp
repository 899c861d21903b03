// SPDX-License-Identifier: MIT
// File identities: size, modification time and a word-wise hash.
#include "project/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace project {

namespace {

constexpr size_t kReadChunk = 1 << 20;                     // bytes read at a time
constexpr uint64_t kHashSeed = 0xcbf29ce484222325ULL;      // FNV-1a offset basis
constexpr uint64_t kHashMultiplier = 0x100000001b3ULL;     // FNV-1a prime
constexpr uint64_t kMixMultiplier = 0x9e3779b97f4a7c15ULL; // golden-ratio spread of a word
constexpr int kMixShift = 29;                              // folds high bits of a spread word down

constexpr int64_t kNsPerSecond = 1000000000;

// One 64-bit word folded into the hash: FNV-1a on whole words, each word
// spread first so that every bit of it reaches the whole hash.
uint64_t mixWord(uint64_t hash, uint64_t word) {
  word *= kMixMultiplier;
  word ^= word >> kMixShift;
  return (hash ^ word) * kHashMultiplier;
}

// Hash of a chunk; its length must be a multiple of 8 except for the last chunk.
uint64_t hashChunk(uint64_t hash, const uint8_t* data, size_t length) {
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= length; i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    hash = mixWord(hash, word);
  }
  for (; i < length; i++) hash = (hash ^ data[i]) * kHashMultiplier;
  return hash;
}

// Reads whole chunks (fewer bytes only at the end of the file), so that the
// hashed words never depend on how read() splits the file; -1 (errno set) on failure.
ssize_t readFull(int fd, uint8_t* data, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    ssize_t got = read(fd, data + filled, size - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(filled);
}

void setError(int* error, int value) {
  if (error != nullptr) *error = value;
}

} // namespace

FileIdentity readFileIdentity(const std::string& path, int* error) {
  setError(error, 0);
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    setError(error, errno);
    return {};
  }
  FileIdentity identity;
  struct stat info;
  int reason = fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EISDIR;
  uint64_t hash = kHashSeed;
  std::vector<uint8_t> chunk(kReadChunk);
  for (ssize_t got; reason == 0 && (got = readFull(fd, chunk.data(), chunk.size())) != 0;) {
    if (got < 0)
      reason = errno;
    else
      hash = hashChunk(hash, chunk.data(), static_cast<size_t>(got));
  }
  close(fd);
  if (reason != 0) {
    setError(error, reason);
    return {};
  }
  identity.size = static_cast<uint64_t>(info.st_size);
  identity.modifiedNs = int64_t(info.st_mtim.tv_sec) * kNsPerSecond + info.st_mtim.tv_nsec;
  identity.contentHash = hash;
  identity.known = true;
  return identity;
}

FileState checkFileIdentity(const std::string& path, const FileIdentity& identity, int* error) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    setError(error, errno);
    return FileState::Unreadable;
  }
  if (static_cast<uint64_t>(info.st_size) != identity.size) return FileState::Changed;
  FileIdentity now = readFileIdentity(path, error);
  if (!now.known) return FileState::Unreadable;
  return now.size == identity.size && now.contentHash == identity.contentHash ? FileState::Same : FileState::Changed;
}

bool looksUnchanged(const std::string& path, const FileIdentity& identity) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && static_cast<uint64_t>(info.st_size) == identity.size &&
         int64_t(info.st_mtim.tv_sec) * kNsPerSecond + info.st_mtim.tv_nsec == identity.modifiedNs;
}

std::string fileStateMessage(const std::string& path, FileState state, int error) {
  switch (state) {
    case FileState::Same: return {};
    case FileState::Changed: return "The file " + path + " has changed on disk since it was opened.";
    case FileState::Unreadable: return "The file " + path + " cannot be read: " + std::strerror(error) + ".";
  }
  return {};
}

} // namespace project
