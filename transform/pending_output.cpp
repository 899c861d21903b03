// SPDX-License-Identifier: MIT
// Complete-or-nothing replacement of output files.
#include "transform/pending_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace transform {

namespace {

constexpr mode_t kNewFileMode = 0666;                 // permissions of a new file before the umask
constexpr mode_t kPrivateMode = 0600;                 // permissions of a temporary file until it is put in place
constexpr size_t kTemporaryNameBase = 200;            // bytes of the destination's name kept in a temporary name
constexpr size_t kCopyChunk = 64 * 1024;              // bytes copied at a time into a stream
constexpr size_t kXattrListSize = 64 * 1024;          // the largest list of extended attribute names (XATTR_LIST_MAX)
constexpr size_t kXattrValueSize = 64 * 1024;         // the largest attribute value (XATTR_SIZE_MAX)
constexpr const char* kProcessFds = "/proc/self/fd/"; // names this process's descriptors
constexpr const char* kDevFds = "/dev/fd/";
constexpr const char* kStreamPrefix = "quiltkit-"; // a stream's temporary file in the temporary folder
constexpr const char* kEnvironmentSwitch = "QUILTKIT_NAMED_TEMPORARIES";

std::atomic<int> unnamedChoice{-1}; // 1 unnamed temporary files, 0 named ones, -1 not yet read from the environment

// The descriptor of this process that a stream destination names: 1 for
// `-` and /dev/stdout, 2 for /dev/stderr, N for /dev/fd/N and
// /proc/self/fd/N; -1 for any other path.
int ownDescriptor(const char* path) {
  if (std::strcmp(path, "-") == 0 || std::strcmp(path, "/dev/stdout") == 0) return STDOUT_FILENO;
  if (std::strcmp(path, "/dev/stderr") == 0) return STDERR_FILENO;
  for (const char* prefix : {kDevFds, kProcessFds}) {
    const size_t length = std::strlen(prefix);
    if (std::strncmp(path, prefix, length) != 0 || path[length] == '\0') continue;
    char* end = nullptr;
    const long fd = std::strtol(path + length, &end, 10);
    if (*end == '\0' && fd >= 0 && fd <= INT_MAX) return static_cast<int>(fd);
  }
  return -1;
}

// The file a path finally names: a symbolic link is followed, so that the
// link keeps pointing at the replaced file. 0, or the reason it cannot be
// (kDanglingLink for a link to a missing file).
int resolveTarget(const char* path, std::string* target) {
  struct stat info;
  if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved) != nullptr) {
      *target = resolved;
      return 0;
    }
    return errno == ENOENT ? kDanglingLink : errno;
  }
  *target = path;
  return 0;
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

// The hidden name start of a temporary file beside `target`: "." + its
// name (a long name shortened so that the temporary name still fits) + ".".
std::string hiddenPrefix(const std::string& target) { return "." + nameOf(target).substr(0, kTemporaryNameBase) + "."; }

// Whether an open of O_TMPFILE failed because the file system (or kernel) has none.
bool noUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

std::string descriptorPath(int fd) { return kProcessFds + std::to_string(fd); }

// An unnamed file in `directory` that can be linked into it later (through
// /proc); -1 with errno set, ENOTSUP when there are none to be had here.
int openUnnamed(const std::string& directory) {
  if (!unnamedTemporaries()) {
    errno = ENOTSUP;
    return -1;
  }
  const int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kPrivateMode);
  if (fd < 0) {
    if (noUnnamedFiles(errno)) errno = ENOTSUP;
    return -1;
  }
  if (access(descriptorPath(fd).c_str(), F_OK) != 0) { // no /proc: it could never be linked
    close(fd);
    errno = ENOTSUP;
    return -1;
  }
  return fd;
}

// Links the unnamed file open as `fd` at `path` (which must not exist).
bool linkDescriptor(int fd, const std::string& path) {
  if (linkat(AT_FDCWD, descriptorPath(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  return errno == ENOENT && linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

// Flushes a file's data to the disk; a file that cannot be (a pipe, EINVAL) counts as flushed.
bool syncDescriptor(int fd) { return fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

// Flushes the directory entry of a renamed file. Best effort: the rename is
// done by then, and a directory that cannot be opened or flushed leaves its
// durability to the file system.
void syncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Copies the extended attributes of `from` to the open file `to`, as far as
// the file systems and the process's rights allow (security labels may not
// pass): best effort, as a copy by a file manager.
void copyAttributes(const std::string& from, int to) {
  std::vector<char> names(kXattrListSize);
  const ssize_t length = listxattr(from.c_str(), names.data(), names.size());
  if (length <= 0) return;
  std::vector<char> value(kXattrValueSize);
  for (const char* name = names.data(); name < names.data() + length; name += std::strlen(name) + 1) {
    const ssize_t size = getxattr(from.c_str(), name, value.data(), value.size());
    if (size >= 0) fsetxattr(to, name, value.data(), size_t(size), 0);
  }
}

// Gives the new file open as `fd` what the file it replaces has: owner and
// group where the process may give them (root may; anyone may keep a group
// they belong to), permission bits and extended attributes.
bool takeOver(int fd, const std::string& target, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)!fchown(fd, uid_t(-1), old.st_gid);
  if (fchmod(fd, old.st_mode & 07777) != 0) return false; // after chown, which may clear set-id bits
  copyAttributes(target, fd);
  return true;
}

// Renames `from` to `to` unless `to` exists (EEXIST). Where the file
// system cannot say so atomically, a link and an unlink do; where it has
// no links, a plain rename after a last look.
bool renameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  if (errno != EPERM && errno != ENOTSUP) return false;
  struct stat info;
  if (lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Writes all of `size` bytes, going on after interruptions and short writes.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t count = write(fd, data, size);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    data += count;
    size -= size_t(count);
  }
  return true;
}

// Why files cannot be made in `directory`: 0 when they can.
int folderProblem(const std::string& directory) {
  struct stat info;
  if (stat(directory.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  const int fd = openUnnamed(directory);
  if (fd >= 0) {
    close(fd);
    return 0;
  }
  if (errno != ENOTSUP) return errno;
  return faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

} // namespace

std::string outputErrorText(int error) {
  switch (error) {
    case kDestinationChanged: return "it changed during the run (replaced, modified or removed by another program)";
    case kDanglingLink: return "it is a symbolic link to a missing file";
    case kNotWritableKind: return "it is not a regular file, a FIFO or a character device";
    default: return std::strerror(error);
  }
}

bool FileStamp::operator==(const FileStamp& other) const {
  return sameFile(other) && size == other.size && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec;
}

namespace {

FileStamp stampOf(const struct stat& info) { return {info.st_dev, info.st_ino, info.st_size, info.st_mtim}; }

} // namespace

bool readFileStamp(const char* path, FileStamp* stamp) {
  struct stat info;
  if (stat(path, &info) != 0) return false;
  *stamp = stampOf(info);
  return true;
}

bool readFileStamp(int fd, FileStamp* stamp) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  *stamp = stampOf(info);
  return true;
}

bool namesOwnDescriptor(const char* path) { return ownDescriptor(path) >= 0; }

bool isStreamDestination(const char* path) {
  if (ownDescriptor(path) >= 0) return true;
  struct stat info;
  return stat(path, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode));
}

bool unnamedTemporaries() {
  int choice = unnamedChoice.load();
  if (choice < 0) {
    const char* value = std::getenv(kEnvironmentSwitch);
    choice = value != nullptr && std::strcmp(value, "1") == 0 ? 0 : 1;
    unnamedChoice.store(choice);
  }
  return choice == 1;
}

void setUnnamedTemporaries(bool unnamed) { unnamedChoice.store(unnamed ? 1 : 0); }

std::string temporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int destinationProblem(const char* destinationPath) {
  if (const int fd = ownDescriptor(destinationPath); fd >= 0)
    return fcntl(fd, F_GETFL) < 0 ? EBADF : folderProblem(temporaryFolder());
  std::string target;
  if (const int problem = resolveTarget(destinationPath, &target); problem != 0) return problem;
  const std::string name = nameOf(target);
  struct stat info;
  const bool exists = stat(target.c_str(), &info) == 0;
  if (name.empty() || (exists && S_ISDIR(info.st_mode))) return EISDIR;
  if (exists && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)))
    return access(target.c_str(), W_OK) != 0 ? errno : folderProblem(temporaryFolder());
  if (exists && !S_ISREG(info.st_mode)) return kNotWritableKind;
  errno = 0;
  long nameMax = pathconf(directoryOf(target).c_str(), _PC_NAME_MAX);
  if (nameMax < 0 && errno != 0) return errno;
  if (nameMax > 0 && name.size() > static_cast<size_t>(nameMax)) return ENAMETOOLONG;
  return folderProblem(directoryOf(target));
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

bool replaceFile(const std::string& finishedPath, const char* destinationPath) {
  PendingOutput output;
  std::FILE* file = output.create(destinationPath);
  if (file == nullptr) {
    const int error = errno;
    unlink(finishedPath.c_str());
    errno = error;
    return false;
  }
  // The finished file becomes the output's content: renamed when it may be
  // (same folder, a named temporary), else copied.
  std::FILE* finished = std::fopen(finishedPath.c_str(), "rb");
  bool ok = finished != nullptr;
  std::vector<char> chunk(kCopyChunk);
  for (size_t count; ok && (count = std::fread(chunk.data(), 1, chunk.size(), finished)) > 0;)
    ok = std::fwrite(chunk.data(), 1, count, file) == count;
  ok = ok && !std::ferror(finished);
  const int error = errno;
  if (finished != nullptr) std::fclose(finished);
  unlink(finishedPath.c_str());
  if (!ok) {
    output.discard();
    errno = error != 0 ? error : EIO;
    return false;
  }
  return output.commit();
}

void PendingOutput::expectDestination(const FileStamp& stamp) {
  expected_ = true;
  expectedStamp_ = stamp;
}

std::FILE* PendingOutput::create(const char* destinationPath) {
  discard();
  streamFd_ = ownDescriptor(destinationPath);
  stream_ = streamFd_ >= 0;
  existed_ = false;
  std::string directory;
  if (stream_) {
    target_ = destinationPath;
    directory = temporaryFolder();
  } else {
    if (const int problem = resolveTarget(destinationPath, &target_); problem != 0) {
      errno = problem;
      return nullptr;
    }
    struct stat info;
    existed_ = stat(target_.c_str(), &info) == 0;
    if (existed_ && S_ISDIR(info.st_mode)) {
      errno = EISDIR;
      return nullptr;
    }
    stream_ = existed_ && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode));
    if (existed_ && !stream_ && !S_ISREG(info.st_mode)) {
      errno = kNotWritableKind;
      return nullptr;
    }
    directory = stream_ ? temporaryFolder() : directoryOf(target_);
  }
  int fd = openUnnamed(directory);
  if (fd >= 0) {
    temporaryPath_ = descriptorPath(fd);
  } else {
    if (errno != ENOTSUP) return nullptr;
    fd = createListedFile(directory, stream_ ? kStreamPrefix : hiddenPrefix(target_), "", &namedPath_, &slot_);
    if (fd < 0) return nullptr;
    temporaryPath_ = namedPath_;
  }
  file_ = fdopen(fd, "w+b");
  if (file_ == nullptr) {
    const int error = errno;
    close(fd);
    discard();
    errno = error;
    return nullptr;
  }
  return file_;
}

bool PendingOutput::commitToStream() {
  const int from = fileno(file_);
  int to = streamFd_;
  if (to < 0) to = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC); // a FIFO waits here for its reader
  if (to < 0) return false;
  std::vector<char> chunk(kCopyChunk);
  bool ok = true;
  for (off_t offset = 0; ok;) {
    const ssize_t count = pread(from, chunk.data(), chunk.size(), offset);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ok = count == 0;
      break;
    }
    ok = writeAll(to, chunk.data(), size_t(count));
    offset += count;
  }
  if (to != streamFd_) {
    const int error = errno;
    if (close(to) != 0 && ok) return false;
    errno = error;
  }
  return ok;
}

bool PendingOutput::commitToFile() {
  const int fd = fileno(file_);
  if (!syncDescriptor(fd)) return false;
  struct stat old;
  const bool replacing = stat(target_.c_str(), &old) == 0;
  if (expected_) {
    if (!replacing || !(stampOf(old) == expectedStamp_)) {
      errno = kDestinationChanged;
      return false;
    }
  } else if (replacing && !existed_) {
    errno = EEXIST; // it appeared during the run: not ours to replace
    return false;
  }
  if (replacing && !S_ISREG(old.st_mode)) {
    errno = S_ISDIR(old.st_mode) ? EISDIR : kNotWritableKind;
    return false;
  }
  if (replacing ? !takeOver(fd, target_, old) : fchmod(fd, kNewFileMode & ~creationMask()) != 0) return false;
  if (namedPath_.empty()) {
    if (!replacing) return linkDescriptor(fd, target_);
    // Linked under a hidden name first, then renamed over the file: a
    // rename is the only atomic replacement.
    std::string hidden;
    TemporaryFileSlot* slot = nullptr;
    for (;;) {
      const int probe = createListedFile(directoryOf(target_), hiddenPrefix(target_), "", &hidden, &slot);
      if (probe < 0) return false;
      close(probe);
      unlink(hidden.c_str()); // the name is reserved in the list; link needs it free
      if (linkDescriptor(fd, hidden)) break;
      const int error = errno;
      forgetTemporaryFile(slot);
      if (error != EEXIST) {
        errno = error;
        return false;
      }
    }
    const bool renamed = std::rename(hidden.c_str(), target_.c_str()) == 0;
    const int error = errno;
    if (!renamed) unlink(hidden.c_str());
    forgetTemporaryFile(slot);
    errno = error;
    return renamed;
  }
  if (!(replacing ? std::rename(namedPath_.c_str(), target_.c_str()) == 0 : renameNoReplace(namedPath_, target_)))
    return false;
  forgetTemporaryFile(slot_);
  slot_ = nullptr;
  namedPath_.clear();
  return true;
}

bool PendingOutput::commit() {
  if (file_ == nullptr) return false;
  errno = 0;
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  int error = ok ? 0 : errno != 0 ? errno : EIO; // a write error seen before the flush left no errno
  if (ok && !(stream_ ? commitToStream() : commitToFile())) {
    ok = false;
    error = errno != 0 ? errno : EIO;
  }
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    error = errno;
  }
  file_ = nullptr;
  if (ok && !stream_) syncDirectory(directoryOf(target_));
  discard();
  errno = error;
  return ok;
}

void PendingOutput::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!namedPath_.empty()) unlink(namedPath_.c_str());
  forgetTemporaryFile(slot_);
  slot_ = nullptr;
  namedPath_.clear();
  temporaryPath_.clear();
}

} // namespace transform
