// SPDX-License-Identifier: MIT
// Complete-or-nothing replacement of output files.
#include "transform/pending_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace transform {

namespace {

constexpr mode_t kNewFileMode = 0666;      // permissions of a new file before the umask
constexpr size_t kTemporaryNameBase = 200; // bytes of the destination's name kept in a temporary name

// The file a path finally names: a symbolic link is followed, so that the
// link keeps pointing at the replaced file.
std::string resolveTarget(const char* path) {
  struct stat info;
  if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved) != nullptr) return resolved;
  }
  return path;
}

// The process's file mode creation mask, read once: reading it means
// setting it, which must not happen while other threads create files.
mode_t creationMask() {
  static const mode_t mask = [] {
    mode_t current = umask(0);
    umask(current);
    return current;
  }();
  return mask;
}

// The last component of a path (empty when it ends in a slash).
std::string nameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Permissions for the finished file: those of the file it replaces, or
// those a newly created file would get.
mode_t targetMode(const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  return kNewFileMode & ~creationMask();
}

// Creates the hidden temporary file beside `target` ("." + its name +
// random letters; a long name is shortened so that the temporary name
// still fits); its descriptor, or -1 (errno set).
int createTemporary(const std::string& target, std::string* path) {
  std::string pattern = directoryOf(target) + "/." + nameOf(target).substr(0, kTemporaryNameBase) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd >= 0) *path = name.data();
  return fd;
}

// Flushes a file's data to the disk; a file system that cannot (EINVAL) counts as flushed.
bool syncDescriptor(int fd) { return fsync(fd) == 0 || errno == EINVAL; }

// Flushes the directory entry of a renamed file. Best effort: the rename is
// done by then, and a directory that cannot be opened or flushed leaves its
// durability to the file system.
void syncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Removes `path` keeping errno; returns false for the caller's failure path.
bool removeKeepingError(const std::string& path) {
  int error = errno;
  unlink(path.c_str());
  errno = error;
  return false;
}

} // namespace

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string createUniqueFile(const std::string& directory, const char* prefix, const char* suffix) {
  std::string pattern = directory + "/" + prefix + "XXXXXX" + suffix;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemps(name.data(), static_cast<int>(std::char_traits<char>::length(suffix)));
  if (fd < 0) return {};
  close(fd);
  return name.data();
}

bool replaceFile(const std::string& finishedPath, const char* destinationPath) {
  const std::string target = resolveTarget(destinationPath);
  int fd = open(finishedPath.c_str(), O_RDONLY);
  if (fd < 0) return removeKeepingError(finishedPath);
  bool synced = syncDescriptor(fd);
  close(fd);
  if (!synced || chmod(finishedPath.c_str(), targetMode(target)) != 0 ||
      std::rename(finishedPath.c_str(), target.c_str()) != 0)
    return removeKeepingError(finishedPath);
  syncDirectory(directoryOf(target));
  return true;
}

int destinationProblem(const char* destinationPath) {
  const std::string target = resolveTarget(destinationPath);
  const std::string name = nameOf(target);
  struct stat info;
  if (name.empty() || (stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) return EISDIR;
  errno = 0;
  long nameMax = pathconf(directoryOf(target).c_str(), _PC_NAME_MAX);
  if (nameMax < 0 && errno != 0) return errno;
  if (nameMax > 0 && name.size() > static_cast<size_t>(nameMax)) return ENAMETOOLONG;
  std::string probe;
  int fd = createTemporary(target, &probe);
  if (fd < 0) return errno;
  close(fd);
  unlink(probe.c_str());
  return 0;
}

bool writeWholeFile(const char* destinationPath, std::string_view content) {
  PendingOutput output;
  std::FILE* file = output.create(destinationPath);
  if (file == nullptr) return false;
  if (std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
    int error = errno;
    output.discard();
    errno = error;
    return false;
  }
  return output.commit();
}

std::FILE* PendingOutput::create(const char* destinationPath) {
  discard();
  target_ = resolveTarget(destinationPath);
  std::string path;
  int fd = createTemporary(target_, &path);
  if (fd < 0) return nullptr;
  file_ = fdopen(fd, "w+b");
  if (file_ == nullptr) {
    int error = errno;
    close(fd);
    unlink(path.c_str());
    errno = error;
    return nullptr;
  }
  temporaryPath_ = path;
  return file_;
}

bool PendingOutput::commit() {
  if (file_ == nullptr) return false;
  errno = 0;
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_) && syncDescriptor(fileno(file_)) &&
            fchmod(fileno(file_), targetMode(target_)) == 0;
  int error = errno != 0 ? errno : EIO; // a write error seen before the flush left no errno
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    error = errno;
  }
  file_ = nullptr;
  if (ok && std::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (ok) {
    syncDirectory(directoryOf(target_));
  } else {
    errno = error;
    removeKeepingError(temporaryPath_);
  }
  temporaryPath_.clear();
  return ok;
}

void PendingOutput::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}

} // namespace transform
