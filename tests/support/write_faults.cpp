// SPDX-License-Identifier: MIT
// Write faults for tests: read-only directories and file-size limits.
#include "write_faults.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace testsupport {

namespace {

constexpr mode_t kReadOnlyMode = 0555; // read and search, no writing
constexpr mode_t kWritableMode = 0755; // the mode given back

// Sets or clears the immutable attribute; 0 or the errno value.
int setImmutable(const std::string& path, bool on) {
  // The flag ioctls need a descriptor, so the directory is opened read-only; O_DIRECTORY makes a
  // path that is not a directory fail here with its errno.
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return errno;
  int flags = 0;
  int error = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? 0 : errno;
  if (error == 0) {
    // The current flags are read and written back with only the immutable bit changed, so other
    // attributes are kept.
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) error = errno;
  }
  close(fd);
  return error;
}

} // namespace

ReadOnlyDirectory::ReadOnlyDirectory(const std::string& directory) : path(directory) {
  // Mode bits do not stop root, so only a non-root user gets the chmod route.
  if (geteuid() != 0) {
    if (chmod(path.c_str(), kReadOnlyMode) != 0) reason = std::string("chmod: ") + std::strerror(errno);
    return;
  }
  int error = setImmutable(path, true);
  if (error != 0)
    reason = std::string("running as root, and the immutable attribute cannot be set here: ") + std::strerror(error);
  // Records which route was taken, so the destructor undoes that one.
  immutable = error == 0;
}

ReadOnlyDirectory::~ReadOnlyDirectory() {
  if (immutable)
    setImmutable(path, false);
  else
    chmod(path.c_str(), kWritableMode);
}

int runWithFileSizeLimit(long limit, const std::function<int()>& work) {
  // Pending stdio output is written before the fork.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    // Ignored, SIGXFSZ no longer kills the child, so a write past the limit fails with EFBIG.
    signal(SIGXFSZ, SIG_IGN);
    rlimit small{rlim_t(limit), rlim_t(limit)};
    setrlimit(RLIMIT_FSIZE, &small);
    // _exit skips atexit handlers in the child; the parent sees only the low 8 bits of the value
    // `work` returns.
    _exit(work());
  }
  int status = 0;
  // A failed fork or wait also gives -1, like a child that did not exit normally.
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
