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

constexpr mode_t kNewFileMode = 0666; // permissions of a new file before the umask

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

// Permissions for the finished file: those of the file it replaces, or
// those a newly created file would get.
mode_t targetMode(const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  return kNewFileMode & ~creationMask();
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
  if (chmod(finishedPath.c_str(), targetMode(target)) != 0 || std::rename(finishedPath.c_str(), target.c_str()) != 0) {
    int error = errno;
    unlink(finishedPath.c_str());
    errno = error;
    return false;
  }
  return true;
}

std::FILE* PendingOutput::create(const char* destinationPath) {
  discard();
  target_ = resolveTarget(destinationPath);
  std::string base = target_.substr(target_.find_last_of('/') + 1);
  std::string pattern = directoryOf(target_) + "/." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    int error = errno;
    close(fd);
    unlink(name.data());
    errno = error;
    return nullptr;
  }
  temporaryPath_ = name.data();
  return file_;
}

bool PendingOutput::commit() {
  if (file_ == nullptr) return false;
  // The data reaches the disk before the name does: a crash after the
  // rename never leaves an empty or partial file in place of the old one.
  bool ok = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0 && fchmod(fileno(file_), targetMode(target_)) == 0;
  int error = errno;
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    error = errno;
  }
  file_ = nullptr;
  if (ok && std::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temporaryPath_.c_str());
    errno = error;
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
