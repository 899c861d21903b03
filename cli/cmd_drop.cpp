// SPDX-License-Identifier: MIT
// quiltkit-cli drop BASE DROP OUT: a lossless drop of one file into another.
#include <cstring>
#include <string>

#include "cli/commands.h"

namespace cli {

// The placement options of drop; they are accepted in any order.
constexpr Option kDropOptionList[] = {
    {"--x", 0, "N", "pixels from the left edge (from the right with --from-right)"},
    {"--y", 0, "N", "pixels from the top edge (from the bottom with --from-bottom)"},
    {"--from-right", 0, nullptr, "--x counts from the right edge"},
    {"--from-bottom", 0, nullptr, "--y counts from the bottom edge"},
};
const OptionTable kDropOptions = kDropOptionList;

Take takeDropOption(const char* command, const Argument& argument, FileCommandOptions* options) {
  DropPlacement& drop = options->drop;
  // --x and --y share one parser and differ only in the field written; a repeated option
  // overwrites the earlier value.
  if (argument.is("--x") || argument.is("--y")) {
    if (!parseUnsigned(argument.value, argument.is("--x") ? &drop.x : &drop.y)) {
      usageError(command, "%s needs a number of pixels, not '%s'", argument.name(), argument.value);
      return Take::Error;
    }
  } else if (argument.is("--from-right")) {
    // FromEnd makes --x count from the right edge; it can come before or after --x.
    drop.xMode = transform::FromEnd;
  } else if (argument.is("--from-bottom")) {
    drop.yMode = transform::FromEnd;
  } else {
    // Take::No passes the argument back to the caller's other option handling.
    return Take::No;
  }
  return Take::Done;
}

bool takeDropOperands(const char*, char** operands, FileCommandOptions* options) {
  // operands[0] is the DROP image path; nothing is checked here, and the directory check happens
  // per file in dropFile.
  options->drop.image = operands[0];
  return true;
}

FileOutcome dropFile(const char* command, const char* base, const char* out, const FileCommandOptions& options) {
  const OutputOptions& output = options.output;
  const DropPlacement& drop = options.drop;
  // A DROP path that is a directory is refused before the driver runs, and the reason names OUT as
  // not written.
  if (isDirectory(drop.image.c_str())) {
    FileOutcome refused;
    refused.reason = failureReason(drop.image, "is a directory", out);
    return refused;
  }
  transform::DriverLog log;
  transform::WriteOptions write = output.write;
  write.log = &log;
  write.quiet = true;                                   // the messages are printed with the outcome
  write.thumbnail = transform::ThumbnailPolicy::Remake; // the thumbnail shows the drop too
  const int result = transform::dropJpegFile(base, drop.image.c_str(), out, drop.xMode, drop.x, drop.yMode, drop.y,
                                             output.comment.c_str(), write);
  FileOutcome outcome = driverOutcome(command, out, result, log, output.quiet);
  // A refused placement is told back in the user's own terms, e.g. "x 10 from the right, y 0",
  // together with both image sizes.
  if (regionRefused(outcome))
    addRegionSizes(&outcome, "the drop image of " + imageSizeText(drop.image.c_str()) + " at x " +
                                 std::to_string(drop.x) + (drop.xMode == transform::FromEnd ? " from the right" : "") +
                                 ", y " + std::to_string(drop.y) +
                                 (drop.yMode == transform::FromEnd ? " from the bottom" : "") +
                                 " does not fit the base of " + imageSizeText(base));
  return outcome;
}

} // namespace cli
