// An output file that appears under its name only when complete: written to
// a uniquely named temporary file beside the target and renamed on commit.
#pragma once

#include <cstdio>
#include <string>

namespace cli {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile(); // removes the temporary file unless committed

  // Creates the temporary file in the directory of `path`; false with
  // errorText() set when that fails.
  bool open(const std::string& path);
  std::FILE* file() const { return file_; }
  // Flushes, closes and renames onto the target; false with errorText() set on failure.
  bool commit();
  const std::string& errorText() const { return error_; }

 private:
  void discard();

  std::FILE* file_ = nullptr; // the open temporary file
  std::string target_;        // final path
  std::string temporary_;     // temporary path beside it
  std::string error_;         // description of the last failure
};

} // namespace cli
