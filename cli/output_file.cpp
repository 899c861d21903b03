// Output written to a temporary file and renamed into place when complete.
#include "cli/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cli {

namespace {

constexpr mode_t kFileMode = 0666; // ordinary file permissions before the umask

std::string directoryOf(const std::string& path) {
  // For example, "out.jpg" gives ".", "/out.jpg" gives "/", and "a/b/c.jpg" gives "a/b", which
  // keeps the temporary file on the target's filesystem so that rename can move it.
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t currentUmask() {
  // umask can only be read by setting it, so it is set and then restored at once.
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

} // namespace

OutputFile::~OutputFile() { discard(); }

// It may be called repeatedly: each step checks its member and resets it.
void OutputFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

bool OutputFile::open(const std::string& path) {
  discard();
  target_ = path;
  std::string pattern = directoryOf(path) + "/.quiltkit-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error_ = "cannot create a file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  temporary_ = name.data();
  // mkstemp creates the file as 0600; this gives it the mode an ordinary create would.
  fchmod(fd, kFileMode & ~currentUmask());
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    error_ = "cannot write " + temporary_ + ": " + std::strerror(errno);
    close(fd);
    discard();
    return false;
  }
  return true;
}

bool OutputFile::commit() {
  if (file_ == nullptr) {
    error_ = "no output file open";
    return false;
  }
  // fflush and ferror come before fclose so that a failed buffered write is caught.
  const bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed) {
    error_ = "cannot write " + target_ + ": " + std::strerror(errno);
    discard();
    return false;
  }
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error_ = "cannot rename the output onto " + target_ + ": " + std::strerror(errno);
    discard();
    return false;
  }
  // Cleared so that the destructor's discard does not unlink the renamed file.
  temporary_.clear();
  return true;
}

} // namespace cli
