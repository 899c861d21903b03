// SPDX-License-Identifier: MIT
// quiltkit-cli crop IN OUT GEOMETRY: a lossless crop (or grey canvas),
// turned or mirrored in the same pass with --rotate, --flip or --orient;
// or crop IN OUT --trim-borders: the frame inside IN's uniform borders.
#include <cstring>

#include "cli/commands.h"
#include "cli/transform_command.h"
#include "cli/trim_borders.h"
#include "transform/driver_support.h"

namespace cli {

namespace {

// True when --orient was given or --rotate or --flip set a kind; it decides whether the crop goes
// through the turning path, and it is what makes a second turn option a usage error.
bool oriented(const transform::TransformSpec& spec) { return spec.orient || spec.kind != transform::TransformNone; }

// Takes --trim-borders and --tolerance N.
Take takeTrimOption(const char* command, const Argument& argument, TrimOptions* options) {
  if (argument.is("--trim-borders")) {
    options->trim = true;
  } else if (argument.is("--tolerance")) {
    uint32_t tolerance = 0;
    // A value that does not parse and one above kMaxBorderTolerance are refused alike, leaving the
    // options as they were.
    if (!parseUnsigned(argument.value, &tolerance) || tolerance > uint32_t(kMaxBorderTolerance)) {
      usageError(command, "--tolerance wants 0 to %d levels, not '%s'", kMaxBorderTolerance, argument.value);
      return Take::Error;
    }
    options->tolerance = int(tolerance);
  } else {
    // Take::No hands the argument back, so that takeCropOption can go on to the turn options.
    return Take::No;
  }
  return Take::Done;
}

// The plain crop of `frame`, or the turned one.
FileOutcome cropFrame(const char* command, const char* in, const char* out, const transform::FrameRect& frame,
                      const FileCommandOptions& options) {
  // With a turn, the crop and the turn happen in one transformFile pass: crop is set and region is
  // the frame, which is read as the output is seen, so the refusal text says so.
  if (oriented(options.spec)) {
    FileCommandOptions turned = options;
    turned.spec.crop = true;
    turned.spec.region = frame;
    FileOutcome outcome = transformFile(command, in, out, turned);
    if (regionRefused(outcome))
      addRegionSizes(&outcome, "the frame " + transform::regionText(frame) +
                                   " as the output is seen does not fit the image of " + imageSizeText(in) +
                                   " before it is turned");
    return outcome;
  }
  const OutputOptions& output = options.output;
  transform::DriverLog log;
  transform::WriteOptions write = output.write;
  write.log = &log;
  write.quiet = true; // the messages are printed with the outcome
  write.thumbnail = transform::ThumbnailPolicy::Remake;
  const int result = transform::cropJpegFile(in, out, frame, output.comment.c_str(), write);
  // driverOutcome turns the driver's result code and the log it collected into the outcome; a
  // refused region then gets the frame and image sizes, so the user can compare them.
  FileOutcome outcome = driverOutcome(command, out, result, log, output.quiet);
  if (regionRefused(outcome))
    addRegionSizes(&outcome,
                   "the frame " + transform::regionText(frame) + " does not fit the image of " + imageSizeText(in));
  return outcome;
}

// Crops IN to the frame inside its uniform borders (the whole image, with a note, when it has none).
FileOutcome trimBorders(const char* command, const char* in, const char* out, const FileCommandOptions& options) {
  // kToleranceNotGiven marks a tolerance that was never given, and it falls back to
  // transform::kBorderTolerance.
  const int tolerance =
      options.trim.tolerance == kToleranceNotGiven ? transform::kBorderTolerance : options.trim.tolerance;
  transform::FrameRect frame;
  transform::BorderOutcome found = transform::BorderOutcome::NoBorder;
  // When the border search itself fails, nothing is written and the reason names OUT.
  if (!findBorderFrame(command, in, out, tolerance, options.output.write.acceptDamaged, &frame, &found)) {
    FileOutcome failed;
    failed.reason = std::string("no borders searched in ") + in + ": " + out + " not written";
    return failed;
  }
  // Both NoBorder and AllBorder count as none; only Found gives a real frame.
  const bool none = found != transform::BorderOutcome::Found;
  // Nothing to cut and nothing else asked: the file is kept as it is.
  const bool keep = none && transform::asksNoRewrite(options.output.comment.c_str(), options.output.write);
  // The note's ending follows the path taken: for example, keep with IN and OUT the same file
  // gives "the file is left as it is".
  const char* whole = !keep                          ? "the whole image is written"
                      : transform::sameFile(in, out) ? "the file is left as it is"
                                                     : "the file is copied as it is";
  std::string note;
  if (found == transform::BorderOutcome::NoBorder)
    note = std::string("No uniform border found in ") + in + ": " + whole;
  else if (found == transform::BorderOutcome::AllBorder)
    note = std::string("No uniform border found in ") + in + " (it is all one colour): " + whole;
  else
    note = std::string(in) + ": borders trimmed to " + transform::regionText(frame);
  FileOutcome outcome;
  outcome.note(command, options.output.quiet, note); // the frame found comes before the crop's own lines
  FileOutcome cropped;
  // On the keep path a Written result is reported as Unchanged with the reason "no uniform
  // border", because no pixels were cut.
  if (keep) {
    transform::DriverLog log;
    transform::WriteOptions write = options.output.write;
    write.log = &log;
    write.quiet = true;
    cropped = driverOutcome(command, out, transform::keepJpegFile(in, out, write), log, options.output.quiet);
    if (cropped.result == FileResult::Written) {
      cropped.result = FileResult::Unchanged;
      cropped.reason = "no uniform border";
    }
  } else {
    // Without keep, even a borderless file is rewritten through cropFrame with the frame
    // findBorderFrame returned.
    cropped = cropFrame(command, in, out, frame, options);
  }
  // The note's lines are put in front, so the frame found is printed before the crop's own
  // messages.
  cropped.lines.insert(cropped.lines.begin(), outcome.lines.begin(), outcome.lines.end());
  return cropped;
}

} // namespace

// takeTrimOption takes --trim-borders and --tolerance, takeCropOption takes --rotate, --flip and
// --orient, and any other argument is passed on to takeTurnOption.
constexpr Option kCropOptionList[] = {
    {"--rotate", 0, "90|180|270", "turn the frame clockwise in the same pass"},
    {"--flip", 0, "h|v", "mirror the frame (horizontal or vertical) in the same pass"},
    {"--orient", 0, nullptr, "turn the frame upright as the Exif orientation says"},
    {"--stored", 0, nullptr, "--rotate and --flip turn the stored samples (default: the picture as shown)"},
    {"--perfect", 0, nullptr, "refuse where partial edge blocks would have to be trimmed"},
    {"--trim-borders", 0, nullptr, "the frame is what lies inside the uniform borders (no GEOMETRY)"},
    {"--tolerance", 0, "N", "levels a border may vary with --trim-borders (default 12)"},
};
const OptionTable kCropOptions = kCropOptionList;

// A turn of crop (--rotate, --flip) is of the picture as shown unless --stored says otherwise.
void prepareCrop(FileCommandOptions* options) { options->spec.asShown = true; }

// Trim options are tried first; an argument that is neither a trim option nor a turn of crop goes
// to takeTurnOption.
Take takeCropOption(const char* command, const Argument& argument, FileCommandOptions* options) {
  const Take trim = takeTrimOption(command, argument, &options->trim);
  if (trim != Take::No) return trim;
  const bool rotate = argument.is("--rotate"), flip = argument.is("--flip"), orient = argument.is("--orient");
  if (!rotate && !flip && !orient) return takeTurnOption(command, argument, options);
  // A spec already oriented means a turn was given before, so even a repeated --rotate is refused.
  if (oriented(options->spec)) {
    usageError(command, "--rotate, --flip and --orient go one at a time");
    return Take::Error;
  }
  if (orient) {
    options->spec.orient = true;
  } else if (rotate ? !parseRotation(argument.value, &options->spec.kind)
                    : !parseFlip(argument.value, &options->spec.kind)) {
    usageError(command, "%s does not take '%s'", argument.name(), argument.value);
    return Take::Error;
  }
  return Take::Done;
}

// The operand names for usage text: GEOMETRY is dropped with --trim-borders.
const char* cropOperands(const FileCommandOptions& options) { return options.trim.trim ? "IN OUT" : "IN OUT GEOMETRY"; }

// These checks need the whole set of options, so they run only once every option has been taken.
bool takeCropOperands(const char* command, char** operands, FileCommandOptions* options) {
  if (options->trim.trim && oriented(options->spec)) {
    usageError(command, "--trim-borders goes without --rotate, --flip and --orient");
    return false;
  }
  if (options->trim.tolerance != kToleranceNotGiven && !options->trim.trim) {
    usageError(command, "--tolerance goes with --trim-borders");
    return false;
  }
  // prepareCrop sets asShown, so a cleared asShown means --stored; it is refused with --orient or
  // with no --rotate or --flip kind.
  if (!options->spec.asShown && (options->spec.orient || options->spec.kind == transform::TransformNone)) {
    usageError(command, "--stored goes with --rotate or --flip");
    return false;
  }
  // operands[0] is GEOMETRY only when not trimming; its parse fills options->frame.
  if (!options->trim.trim && !parseGeometry(operands[0], &options->frame)) {
    usageError(command, "geometry '%s' is not WxH or WxH+X+Y", operands[0]);
    return false;
  }
  return true;
}

FileOutcome cropFile(const char* command, const char* in, const char* out, const FileCommandOptions& options) {
  // --trim-borders searches for the frame first, while a plain crop uses the parsed GEOMETRY
  // frame.
  if (options.trim.trim) return trimBorders(command, in, out, options);
  return cropFrame(command, in, out, options.frame, options);
}

} // namespace cli
