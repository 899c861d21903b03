// SPDX-License-Identifier: MIT
// The printer of a batch: every file's lines are printed whole, in the
// order the files were named, whichever job finishes first; on a terminal
// one progress line below them is redrawn in place. All of it behind one
// mutex, so lines of parallel jobs never mix.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/file_command.h"

namespace cli {

// The counts of a batch's outcomes.
struct BatchTally {
  size_t written = 0;                        // files written
  size_t unchanged = 0;                      // files that needed nothing
  size_t failed = 0;                         // files failed or refused
  size_t notStarted = 0;                     // files left out after an interruption
  std::vector<std::string> unchangedReasons; // distinct reasons of the unchanged, in the order met
};

// "37 written, 1 unchanged (already upright), 2 failed", and ", 5 not
// started (interrupted)" after an interruption.
std::string summaryText(const BatchTally& tally);

// 0 when every file was written or unchanged, else 1.
int batchExitStatus(const BatchTally& tally);

// What the progress line shows.
struct Progress {
  size_t done = 0;                  // files finished
  size_t total = 0;                 // files in the batch
  std::vector<std::string> running; // the files being worked on, in the order they were begun
  double elapsed = 0;               // seconds since the start
};

// "[3/40] 0:12 elapsed, about 2:28 left: photos/a.jpg, photos/b.jpg" in at
// most `width` - 1 columns (the last one is left free, so that the
// terminal never wraps the line); no estimate before the first file is
// done. Names are escaped (terminal_text.h). Where the line is too long the
// directories are shortened from the left ("[3/40] ... left: .../a.jpg"),
// then the files beyond the first are counted ("a.jpg (+3 more)"), then the
// estimate goes; a file name is cut only when it alone is wider than the
// terminal.
std::string progressText(const Progress& progress, size_t width);

// "m:ss", or "h:mm:ss" from an hour on.
std::string durationText(double seconds);

// How the progress line is drawn.
struct ProgressStyle {
  size_t width = 0;         // the terminal's columns; 0: no progress line (not a terminal, or --quiet)
  bool lineControls = true; // the line is erased with ECMA-48 EL; false: overwritten with spaces
};

// The progress line on standard error: none unless it is a terminal, nor
// with `quiet`; no escape sequence where TERM is "dumb" or NO_COLOR is set
// (a colourless, plain line, drawn with carriage returns and spaces).
ProgressStyle progressStyle(bool quiet);

class BatchPrinter {
 public:
  // Prints to `stream` the lines of `total` files of `command`, and a
  // progress line as `style` says.
  BatchPrinter(std::FILE* stream, const char* command, size_t total, ProgressStyle style);

  // Job side: file `index` (`name`) is begun; it is done with `outcome`.
  void started(size_t index, const std::string& name);
  void finished(size_t index, FileOutcome outcome);
  // Redraws the progress line (the elapsed time moves on).
  void refresh();
  // Removes the progress line; the counts, with the files never begun as not started.
  BatchTally close();

 private:
  // With the mutex held: prints every finished outcome from the next in order on.
  void printReady();
  void drawProgress();
  void clearProgress();

  std::mutex mutex_;                                 // guards everything below and the stream
  std::FILE* stream_;                                // where lines go (standard error)
  const char* command_;                              // names the failure lines
  ProgressStyle style_;                              // how the progress line is drawn
  std::chrono::steady_clock::time_point start_;      // when the batch began
  std::vector<std::optional<FileOutcome>> outcomes_; // finished and not yet printed, by index
  size_t nextToPrint_ = 0;                           // the first index not printed yet
  size_t done_ = 0;                                  // outcomes received
  std::map<size_t, std::string> running_;            // the files begun and not finished, by index
  size_t progressShown_ = 0;                         // columns of the progress line on the screen; 0: none
  BatchTally tally_;                                 // counts so far
};

} // namespace cli
