// SPDX-License-Identifier: MIT
// quiltkit-cli drop BASE DROP OUT: a lossless drop of one file into another.
#include <cstring>

#include "cli/commands.h"

namespace cli {

Take takeDropOption(const char* command, int argc, char** argv, int* i, FileCommandOptions* options) {
  DropPlacement& drop = options->drop;
  const char* arg = argv[*i];
  if (std::strcmp(arg, "--x") == 0 || std::strcmp(arg, "--y") == 0) {
    const char* value = optionValue(command, argc, argv, i);
    if (value == nullptr) return Take::Error;
    if (!parseUnsigned(value, arg[2] == 'x' ? &drop.x : &drop.y)) {
      usageError(command, "%s needs a number of pixels, not '%s'", arg, value);
      return Take::Error;
    }
  } else if (std::strcmp(arg, "--from-right") == 0) {
    drop.xMode = transform::FromEnd;
  } else if (std::strcmp(arg, "--from-bottom") == 0) {
    drop.yMode = transform::FromEnd;
  } else {
    return Take::No;
  }
  *i += 1;
  return Take::Done;
}

bool takeDropOperands(const char*, char** operands, FileCommandOptions* options) {
  options->drop.image = operands[0];
  return true;
}

FileOutcome dropFile(const char* command, const char* base, const char* out, const FileCommandOptions& options) {
  const OutputOptions& output = options.output;
  const DropPlacement& drop = options.drop;
  transform::DriverLog log;
  transform::WriteOptions write = output.write;
  write.log = &log;
  write.quiet = true;                                   // the messages are printed with the outcome
  write.thumbnail = transform::ThumbnailPolicy::Remake; // the thumbnail shows the drop too
  const int result = transform::dropJpegFile(base, drop.image.c_str(), out, drop.xMode, drop.x, drop.yMode, drop.y,
                                             output.comment.c_str(), write);
  return driverOutcome(command, out, result, log, output.quiet);
}

} // namespace cli
