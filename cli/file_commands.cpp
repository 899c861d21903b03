// SPDX-License-Identifier: MIT
// The file commands: one line each makes a command take one file or a batch.
#include <cstring>

#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

namespace {

// Pairs each file command's name with its operand grammar and the functions it is built from, so
// that one row lets a command take a single file or a batch. The grammar string is split into
// words by main's batch help, which drops IN, OUT and BASE. The turning commands share one option
// table and transformFile, and differ only in their prepare and operand functions. findFileCommand
// scans the rows in order and returns the first whose name matches exactly, or null.
const FileCommand kFileCommands[] = {
    {"transcode", "IN OUT", nullptr, prepareTranscode, {}, nullptr, nullptr, transcodeFile},
    {"crop", "IN OUT GEOMETRY", cropOperands, prepareCrop, kCropOptions, takeCropOption, takeCropOperands, cropFile},
    {"drop", "BASE DROP OUT", nullptr, nullptr, kDropOptions, takeDropOption, takeDropOperands, dropFile},
    {"rotate", "IN OUT 90|180|270", nullptr, prepareTurn, kTurnOptions, takeTurnOption, takeRotation, transformFile},
    {"flip", "IN OUT horizontal|vertical", nullptr, prepareTurn, kTurnOptions, takeTurnOption, takeFlipDirection,
     transformFile},
    {"transpose", "IN OUT", nullptr, prepareTranspose, kTurnOptions, takeTurnOption, nullptr, transformFile},
    {"transverse", "IN OUT", nullptr, prepareTransverse, kTurnOptions, takeTurnOption, nullptr, transformFile},
    {"grayscale", "IN OUT", nullptr, prepareGrayscale, {}, takeTransformOption, nullptr, transformFile},
    {"orient", "IN OUT", nullptr, prepareOrient, kTransformOptions, takeTransformOption, nullptr, transformFile},
};

} // namespace

const FileCommand* findFileCommand(const char* name) {
  // The pointer returned points into this static array, so it stays valid for the whole run of the
  // program.
  for (const FileCommand& command : kFileCommands)
    if (std::strcmp(command.name, name) == 0) return &command;
  return nullptr;
}

} // namespace cli
