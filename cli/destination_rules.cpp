// SPDX-License-Identifier: MIT
// The destination rules of the writing commands.
#include "cli/destination_rules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "transform/input_file.h"
#include "transform/pending_output.h"

namespace cli {

namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH; // write permission for anyone
constexpr unsigned char kMarkerStart = 0xFF, kSoi = 0xD8;

// The text a symbolic link holds.
std::string linkText(const std::string& path) {
  char text[PATH_MAX];
  // readlink does not add a terminator, so the returned length bounds the string; a failure yields
  // empty text.
  const ssize_t length = readlink(path.c_str(), text, sizeof text - 1);
  return length < 0 ? std::string() : std::string(text, size_t(length));
}

} // namespace

bool looksLikeJpeg(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char start[3] = {};
  // A file shorter than three bytes, or one that does not start FF D8 FF, is not taken for JPEG.
  const bool jpeg = std::fread(start, 1, sizeof start, file) == sizeof start && start[0] == kMarkerStart &&
                    start[1] == kSoi && start[2] == kMarkerStart;
  std::fclose(file);
  return jpeg;
}

DestinationCheck checkDestination(const std::string& output, const std::vector<std::string>& inputs, bool force) {
  DestinationCheck check;
  if (transform::namesOwnDescriptor(output.c_str())) return check; // standard output or another open descriptor
  struct stat link;
  // When lstat fails, nothing exists at that name, so no refusal is given.
  if (lstat(output.c_str(), &link) != 0) return check; // a new file (a missing folder is the writer's to name)
  struct stat info;
  // lstat succeeded but stat failed: if the name is a link, its target is missing; any other
  // failure is left unrefused.
  if (stat(output.c_str(), &info) != 0) {
    if (S_ISLNK(link.st_mode)) {
      check.refusal = Refusal::DanglingLink;
      check.text = output + " is a symbolic link to a missing file (" + linkText(output) +
                   "), not written: name the file itself, or remove the link";
    }
    return check;
  }
  for (const std::string& input : inputs) {
    struct stat read;
    // Standard input, and inputs that cannot be examined, take no part in the comparison.
    if (transform::isStandardInput(input.c_str()) || stat(input.c_str(), &read) != 0) continue;
    // Device and inode match across hard links and symbolic links, so a file named another way is
    // still recognised.
    if (read.st_dev == info.st_dev && read.st_ino == info.st_ino) {
      check.refusal = Refusal::IsInput;
      check.input = input;
      check.text = (input == output ? output + " is also the input"
                                    : output + " is the input " + input + " (the same file under another name)") +
                   ", left as it was: a result never replaces its own input; --in-place changes files where they "
                   "are";
      return check;
    }
  }
  if (!S_ISREG(info.st_mode)) return check; // a stream, or what the writer refuses with its reason
  // Needs both some write bit and write access for this process; either one missing refuses the
  // file.
  if ((info.st_mode & kAnyWrite) == 0 || access(output.c_str(), W_OK) != 0) {
    check.refusal = Refusal::ReadOnly;
    check.text = output + " is read-only (no write permission), left as it was";
    return check;
  }
  // This check is reached only for a writable regular file.
  if (!force) {
    check.refusal = Refusal::Exists;
    check.text = output + " exists, left as it was: --force (-f) replaces it";
  }
  return check;
}

} // namespace cli
