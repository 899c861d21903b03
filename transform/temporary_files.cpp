// SPDX-License-Identifier: MIT
// A lock-free list of temporary file paths that a signal handler may walk.
#include "transform/temporary_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace transform {

// One entry: the path it holds (null when free). Entries are never freed,
// so that a handler walking the list never reads released memory; a free
// entry is taken again by the next file.
struct TemporaryFileSlot {
  std::atomic<char*> path{nullptr};    // malloc'ed copy of the path, or null
  std::atomic<char*> removed{nullptr}; // a path a handler unlinked, freed when the owner forgets the entry
  TemporaryFileSlot* next = nullptr;   // the entry added before this one
};

namespace {

std::atomic<TemporaryFileSlot*> listHead{nullptr}; // the newest entry
static_assert(std::atomic<char*>::is_always_lock_free && std::atomic<TemporaryFileSlot*>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

constexpr int kNameLetters = 6;    // random letters in a temporary name
constexpr int kNameAttempts = 100; // names tried before giving up (EEXIST)
constexpr mode_t kPrivateMode = 0600;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Six letters that no other process is likely to choose at the same moment.
std::string randomLetters() {
  unsigned char bytes[kNameLetters];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes))
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(std::rand());
  std::string letters;
  for (unsigned char b : bytes) letters.push_back(kLetters[b % (sizeof kLetters - 1)]);
  return letters;
}

} // namespace

int createListedFile(const std::string& directory, const std::string& prefix, const char* suffix, std::string* path,
                     TemporaryFileSlot** slot) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = directory + "/" + prefix + randomLetters() + suffix;
    TemporaryFileSlot* entry = rememberTemporaryFile(name);
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode);
    if (fd >= 0) {
      *path = std::move(name);
      *slot = entry;
      return fd;
    }
    const int error = errno;
    forgetTemporaryFile(entry);
    errno = error;
    if (error != EEXIST) return -1;
  }
  return -1;
}

TemporaryFileSlot* rememberTemporaryFile(const std::string& path) {
  char* copy = strdup(path.c_str());
  if (copy == nullptr) return nullptr;
  for (TemporaryFileSlot* slot = listHead.load(); slot != nullptr; slot = slot->next) {
    char* none = nullptr;
    if (slot->path.compare_exchange_strong(none, copy)) return slot;
  }
  auto* slot = new (std::nothrow) TemporaryFileSlot;
  if (slot == nullptr) {
    std::free(copy);
    return nullptr;
  }
  slot->path.store(copy);
  slot->next = listHead.load();
  while (!listHead.compare_exchange_weak(slot->next, slot)) {}
  return slot;
}

void forgetTemporaryFile(TemporaryFileSlot* slot) {
  if (slot == nullptr) return;
  std::free(slot->path.exchange(nullptr)); // null when a handler took it
  // A handler stores what it took only after its unlink, so the copy is no
  // longer in use once it is found here.
  std::free(slot->removed.exchange(nullptr));
}

void removeTemporaryFiles() {
  const int error = errno;
  for (TemporaryFileSlot* slot = listHead.load(); slot != nullptr; slot = slot->next)
    if (char* path = slot->path.exchange(nullptr); path != nullptr) {
      unlink(path);
      slot->removed.store(path); // no free in a handler: the owner frees it when it forgets the entry
    }
  errno = error;
}

int temporaryFileCount() {
  int count = 0;
  for (TemporaryFileSlot* slot = listHead.load(); slot != nullptr; slot = slot->next)
    count += slot->path.load() != nullptr;
  return count;
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), slot_(std::exchange(other.slot_, nullptr)) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
    slot_ = std::exchange(other.slot_, nullptr);
  }
  return *this;
}

bool TemporaryFile::create(const std::string& directory, const char* prefix, const char* suffix) {
  remove();
  const int fd = createListedFile(directory, prefix, suffix, &path_, &slot_);
  if (fd < 0) return false;
  close(fd);
  return true;
}

void TemporaryFile::release() {
  forgetTemporaryFile(slot_);
  slot_ = nullptr;
  path_.clear();
}

void TemporaryFile::remove() {
  if (path_.empty()) return;
  const int error = errno;
  unlink(path_.c_str());
  errno = error;
  release();
}

} // namespace transform
