// SPDX-License-Identifier: MIT
// quiltkit-cli redact IN OUT GEOMETRY...: regions filled flat or pixelated
// on the block grid, everything else kept losslessly, the source's
// previews left out and its Exif thumbnail made anew from the output.
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

namespace {

// Maps each --style word to its style; lookUp fills the style only when the word is listed here.
constexpr Named<transform::RedactStyle> kStyles[] = {
    {"flat", transform::RedactStyle::Flat},
    {"pixelate", transform::RedactStyle::Pixelate},
};
// "grey" and "gray" both give RedactFill::Grey, so either spelling is accepted.
constexpr Named<transform::RedactFill> kFills[] = {
    {"grey", transform::RedactFill::Grey},
    {"gray", transform::RedactFill::Grey},
    {"black", transform::RedactFill::Black},
    {"mean", transform::RedactFill::Mean},
};

// Zero marks "no --cell seen". takeRedactOperands checks for it to reject --cell without pixelate,
// then swaps it for transform::kMinRedactCell.
constexpr int kCellNotGiven = 0; // --cell absent: the smallest cell

// Takes "WxH+X+Y[,WxH+X+Y...]" into the regions; false at the first that is no geometry.
bool takeGeometryList(const char* command, const char* text, std::vector<transform::FrameRect>* regions) {
  const std::string list = text;
  size_t begin = 0;
  while (true) {
    // Each comma-separated item is one geometry, so "10x10+0+0,20x20+5+5" adds two regions, in the
    // order given.
    const size_t end = list.find(',', begin);
    const std::string one = list.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    transform::FrameRect region;
    // Regions already pushed stay in the vector when a later item fails; the caller then stops on
    // the false result.
    if (!parseGeometry(one.c_str(), &region)) {
      usageError(command, "geometry '%s' is not WxH or WxH+X+Y", one.c_str());
      return false;
    }
    regions->push_back(region);
    if (end == std::string::npos) return true;
    begin = end + 1;
  }
}

} // namespace

constexpr Option kRedactOptionList[] = {
    {"--style", 0, "flat|pixelate", "fill each region with one colour (default), or with cells of their mean"},
    {"--fill", 0, "grey|black|mean", "the colour of a flat region (default grey; mean: the region's own)"},
    {"--cell", 0, "N", "pixelation cells of N pixels, at least 16 (default 16; made whole blocks)"},
};
const OptionTable kRedactOptions = kRedactOptionList;

// Puts the "not given" marker in place before any option is read, so takeRedactOperands can tell
// an absent --cell from a given one.
void prepareRedact(FileCommandOptions* options) { options->spec.redaction.cell = kCellNotGiven; }

// Done when the value is accepted, Error after the usage message for a bad value, and No for an
// option that belongs to someone else.
Take takeRedactOption(const char* command, const Argument& argument, FileCommandOptions* options) {
  transform::Redaction& redaction = options->spec.redaction;
  if (argument.is("--style")) {
    if (lookUp(kStyles, argument.value, &redaction.style)) return Take::Done;
    usageError(command, "--style is flat or pixelate, not '%s'", argument.value);
  } else if (argument.is("--fill")) {
    if (lookUp(kFills, argument.value, &redaction.fill)) return Take::Done;
    usageError(command, "--fill is grey, black or mean, not '%s'", argument.value);
  } else if (argument.is("--cell")) {
    uint32_t cell = 0;
    // A cell is accepted only from transform::kMinRedactCell up to 65535 pixels; anything else, or
    // text that is not a number, falls through to the usage message.
    if (parseUnsigned(argument.value, &cell) && cell >= uint32_t(transform::kMinRedactCell) && cell <= 65535) {
      redaction.cell = int(cell);
      return Take::Done;
    }
    usageError(command, "--cell wants %d to 65535 pixels, not '%s' (smaller cells keep too much of what they hide)",
               transform::kMinRedactCell, argument.value);
  } else {
    return Take::No;
  }
  return Take::Error;
}

bool takeRedactOperands(const char* command, char** operands, FileCommandOptions* options) {
  transform::Redaction& redaction = options->spec.redaction;
  // These checks run once every option has been read, because --style may come after --fill or
  // --cell on the command line.
  const bool pixelate = redaction.style == transform::RedactStyle::Pixelate;
  if (pixelate && redaction.fill != transform::RedactFill::Grey) {
    usageError(command, "--fill goes with --style flat (each cell of a pixelation has its own mean)");
    return false;
  }
  if (!pixelate && redaction.cell != kCellNotGiven) {
    usageError(command, "--cell goes with --style pixelate");
    return false;
  }
  if (redaction.cell == kCellNotGiven) redaction.cell = transform::kMinRedactCell;
  // The operands end with a null pointer, and every operand may list several geometries; all of
  // them go into one list of regions.
  for (char** operand = operands; *operand != nullptr; ++operand)
    if (!takeGeometryList(command, *operand, &redaction.regions)) return false;
  return true;
}

} // namespace cli
