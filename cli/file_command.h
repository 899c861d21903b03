// SPDX-License-Identifier: MIT
// The commands that turn one JPEG file into another (transcode, crop,
// drop, ...): their work on one file as a function, and the one parser of
// their command lines, for one file (IN OUT) or for many (--in-place,
// --out-dir, --suffix; see batch_options.h).
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

namespace cli {

// What became of one file.
enum class FileResult {
  Written,   // the output holds the result
  Unchanged, // nothing needed doing (e.g. already upright): the file left as it was, or a copy in the output
  Failed,    // nothing written: the output is as it was
};

// The outcome of a command's work on one file, printed as whole lines.
struct FileOutcome {
  FileResult result = FileResult::Failed; // what became of the file
  std::string reason;                     // Failed: the failure line; Unchanged: why ("already upright")
  std::vector<std::string> lines;         // warnings, notes and errors met on the way, whole lines in order

  // Adds "quiltkit-cli COMMAND: TEXT" to the lines unless `quiet`.
  void note(const char* command, bool quiet, const std::string& text);
};

// Where a drop image goes in each base.
struct DropPlacement {
  std::string image;                                  // the drop image's file
  uint32_t x = 0;                                     // offset across, pixels
  uint32_t y = 0;                                     // offset down, pixels
  transform::OffsetMode xMode = transform::FromStart; // x counted from the left or the right
  transform::OffsetMode yMode = transform::FromStart; // y counted from the top or the bottom
};

constexpr int kToleranceNotGiven = -1; // crop --tolerance absent

// crop --trim-borders and its --tolerance.
struct TrimOptions {
  bool trim = false;                  // the frame is the content inside the uniform borders
  int tolerance = kToleranceNotGiven; // levels a border sample may leave its edge's colour
};

// The choices of a file command, the same for every file of a batch.
struct FileCommandOptions {
  OutputOptions output;          // the common options of writing commands
  transform::FrameRect frame;    // crop: the frame
  TrimOptions trim;              // crop: the frame is found inside the borders instead
  DropPlacement drop;            // drop: the drop image and its place
  transform::TransformSpec spec; // orientation commands (and crop --rotate, --flip, --orient): what is done
};

// One file command: its grammar and its work. A new command joins batches
// with one line in the table of file_commands.cpp.
struct FileCommand {
  const char* name;     // word on the command line
  const char* operands; // the single form's operands, e.g. "IN OUT GEOMETRY" (IN first; OUT anywhere)
  // The operands as the options make them (crop --trim-borders needs no GEOMETRY); null: always `operands`.
  const char* (*operandsWith)(const FileCommandOptions& options);
  // Sets the command's defaults before the options are read; null when OutputOptions' own do.
  void (*prepare)(FileCommandOptions* options);
  OptionTable options; // the command's own options (besides the common and the batch options)
  // Takes an option of the command's own (as takeWriteOption does), asked
  // before the common options; null when it has none.
  Take (*takeOption)(const char* command, const Argument& argument, FileCommandOptions* options);
  // Takes the operands besides IN and OUT, in their order, once all options
  // are read; false after a usage message. Null when there are none.
  bool (*takeOperands)(const char* command, char** operands, FileCommandOptions* options);
  // The work on one file: reads `in`, replaces `out` (which may be `in`) only by a complete result.
  FileOutcome (*work)(const char* command, const char* in, const char* out, const FileCommandOptions& options);
};

// The file command named `name`, or null.
const FileCommand* findFileCommand(const char* name);

// Runs a file command on the arguments after its name; the exit status
// (0 written or unchanged, 1 a file failed, 2 usage error).
int runFileCommand(const FileCommand& command, int argc, char** argv);

// "quiltkit-cli COMMAND: " and the reason of a failed outcome after its lines:
// what is printed for one file, each line ending in a newline.
std::string outcomeText(const char* command, const FileOutcome& outcome);

// One line for an error about `file` that left `destination` untouched:
// "FILE: TEXT; left as it was" when they are one, else "...; DESTINATION not written (left as it was)".
std::string failureReason(const std::string& file, const std::string& text, const char* destination);

// The outcome of a driver call (run quiet) that returned `result` for
// `destination`: the log's warnings about lost data and, unless `quiet`, its
// notes, each naming its file; when nothing was written, failed with its
// first error as the one-line reason ("cannot write PATH: REASON" for a
// failed write, else failureReason's) or, without one, the "not written" one.
FileOutcome driverOutcome(const char* command, const char* destination, int result, const transform::DriverLog& log,
                          bool quiet);

// Whether `outcome` failed for a region that does not fit its image ("Invalid crop request").
bool regionRefused(const FileOutcome& outcome);

// Such a failure told with the sizes involved: `sizes` after the codec's words.
void addRegionSizes(FileOutcome* outcome, const std::string& sizes);

// "W x H", the size of the image in `path` as its header gives it; "" when it cannot be read.
std::string imageSizeText(const char* path);

} // namespace cli
