// SPDX-License-Identifier: MIT
// An output file that takes the place of its destination only once it is
// complete. It is written to a temporary file: an unnamed one (O_TMPFILE)
// where the file system has them, which nothing can leave behind, even
// SIGKILL; else a hidden, uniquely named one, listed among the process's
// temporary files (temporary_files.h) so that a signal handler removes it.
// At commit it is flushed to the disk and put in place:
// - A regular destination, or a new one, is made by a link or replaced by
//   a rename in its folder (a symbolic link is followed and stays). The
//   replaced file's owner and group (where the process may give them), its
//   permission bits and its extended attributes pass to the new one. A
//   destination that did not exist when the output was created is never
//   replaced by a file that appeared since (EEXIST), and an expected file
//   (expectDestination) must still be the destination, unchanged.
// - A stream destination — `-` or /dev/stdout (standard output), /dev/fd/N,
//   a FIFO, a character device — receives the finished bytes, written
//   directly; it is never renamed over. The temporary file then lies in the
//   temporary folder ($TMPDIR, else /tmp).
// A dangling symbolic link, a block device or a socket is refused. Every
// failure sets errno (errno values, or the codes below), so that the caller
// can say "cannot write PATH: REASON" (outputErrorText); the destination is
// then exactly as it was.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "transform/temporary_files.h"

namespace transform {

// Reasons of a failed output beyond the errno values.
enum OutputError : int {
  kDestinationChanged = 0x10000, // the expected destination was replaced, changed or removed during the run
  kDanglingLink,                 // the destination is a symbolic link to a missing file
  kNotWritableKind,              // the destination is a block device, a socket or another special file
};

// The text of an errno value or an OutputError.
std::string outputErrorText(int error);

// What tells a file apart from another one put at its name, or from itself changed.
struct FileStamp {
  dev_t device = 0;    // file system
  ino_t inode = 0;     // file on it
  off_t size = 0;      // bytes
  timespec modified{}; // modification time
  bool sameFile(const FileStamp& other) const { return device == other.device && inode == other.inode; }
  bool operator==(const FileStamp& other) const;
};

// The stamp of the file at `path` (symbolic links followed) or of an open descriptor; false (errno set) when none.
bool readFileStamp(const char* path, FileStamp* stamp);
bool readFileStamp(int fd, FileStamp* stamp);

// Whether `path` names a stream destination (see above), written directly.
bool isStreamDestination(const char* path);

// Whether `path` names a descriptor of this process (`-`, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N).
bool namesOwnDescriptor(const char* path);

// Whether temporary files are unnamed (O_TMPFILE) where the file system has
// them: yes unless the environment sets QUILTKIT_NAMED_TEMPORARIES=1 (or a
// test chose otherwise).
bool unnamedTemporaries();
void setUnnamedTemporaries(bool unnamed);

class PendingOutput {
 public:
  PendingOutput() = default;
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  ~PendingOutput() { discard(); }

  // The destination is this file, read by the run (an edit in place): the
  // commit puts the output in its place only if it still is that file,
  // unchanged; otherwise it fails with kDestinationChanged, leaving both.
  void expectDestination(const FileStamp& stamp);

  // Creates the temporary file for `destinationPath`; null (errno set) on failure.
  std::FILE* create(const char* destinationPath);
  // Flushes the temporary file to the disk and puts it in place of the
  // destination (or writes it to the stream), then flushes the folder;
  // false (errno set, the temporary file removed) on failure.
  bool commit();
  // Closes and removes the temporary file, if any; the destination is untouched.
  void discard();

  std::FILE* file() const { return file_; }
  // A path that opens the file being written (for reading it back).
  const std::string& temporaryPath() const { return temporaryPath_; }

 private:
  bool commitToStream();
  bool commitToFile();

  std::string target_;                // path replaced at commit, or the stream opened then
  int streamFd_ = -1;                 // a descriptor of this process written at commit (`-`, /dev/fd/N); -1 none
  bool stream_ = false;               // the destination is a stream: written, not replaced
  bool existed_ = false;              // the target existed when the output was created
  bool expected_ = false;             // `expectedStamp_` must still describe the target at commit
  FileStamp expectedStamp_{};         // the file an edit in place read
  std::string temporaryPath_;         // opens the file being written, empty when none
  std::string namedPath_;             // the temporary file's name when it has one
  TemporaryFileSlot* slot_ = nullptr; // its entry among the process's temporary files
  std::FILE* file_ = nullptr;         // open handle of the temporary file
};

// Replaces the file at `destinationPath` by one holding `content`, through a
// PendingOutput; false (errno set, the old file whole) on failure.
bool writeWholeFile(const char* destinationPath, std::string_view content);

// Why `destinationPath` cannot be written, known before any work: 0 when a
// file can be created beside it and put in its place (or a stream written),
// else the errno value (ENAMETOOLONG, EISDIR, ENOENT for a missing folder,
// EACCES or EROFS...) or an OutputError.
int destinationProblem(const char* destinationPath);

// Puts the finished file at `finishedPath` in place of the destination as
// PendingOutput::commit does (a stream destination receives its bytes),
// flushing both to the disk; the finished file is gone afterwards. False
// (errno set, the finished file removed) on failure.
bool replaceFile(const std::string& finishedPath, const char* destinationPath);

// The directory part of a path ("." when it has none).
std::string directoryOf(const std::string& path);

// The folder of temporary files: $TMPDIR when set and not empty, else /tmp.
std::string temporaryFolder();

} // namespace transform
