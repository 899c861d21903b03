// quiltkit-cli crop IN OUT GEOMETRY: a lossless crop (or grey canvas),
// turned or mirrored in the same pass with --rotate, --flip or --orient.
#include <cstring>

#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

namespace {

constexpr int kCodingNotGiven = -1; // --coding absent: the default depends on the other options

bool oriented(const transform::TransformSpec& spec) { return spec.orient || spec.kind != transform::TransformNone; }

} // namespace

void prepareCrop(FileCommandOptions* options) { options->write.coding = kCodingNotGiven; }

Take takeCropOption(const char* command, int argc, char** argv, int* i, FileCommandOptions* options) {
  const char* arg = argv[*i];
  bool rotate = std::strcmp(arg, "--rotate") == 0, flip = std::strcmp(arg, "--flip") == 0;
  bool orient = std::strcmp(arg, "--orient") == 0;
  if (!rotate && !flip && !orient) return takeTransformOption(command, argc, argv, i, options);
  if (oriented(options->spec)) {
    usageError(command, "--rotate, --flip and --orient go one at a time");
    return Take::Error;
  }
  if (orient) {
    options->spec.orient = true;
  } else {
    const char* value = optionValue(command, argc, argv, i);
    if (value == nullptr) return Take::Error;
    if (rotate ? !parseRotation(value, &options->spec.kind) : !parseFlip(value, &options->spec.kind)) {
      usageError(command, "%s does not take '%s'", arg, value);
      return Take::Error;
    }
  }
  *i += 1;
  return Take::Done;
}

bool takeCropOperands(const char* command, char** operands, FileCommandOptions* options) {
  if (!parseGeometry(operands[0], &options->frame)) {
    usageError(command, "geometry '%s' is not WxH or WxH+X+Y", operands[0]);
    return false;
  }
  if (options->write.coding == kCodingNotGiven)
    options->write.coding = oriented(options->spec) ? transform::CodingSame : transform::CodingOptimized;
  return true;
}

FileOutcome cropFile(const char* command, const char* in, const char* out, const FileCommandOptions& options) {
  const Geometry& frame = options.frame;
  if (oriented(options.spec)) {
    FileCommandOptions turned = options;
    turned.spec.crop = true;
    turned.spec.region = {frame.x, frame.y, frame.width, frame.height};
    return transformFile(command, in, out, turned);
  }
  const WriteOptions& write = options.write;
  transform::DriverLog log;
  transform::DriverOptions driver = write.driver;
  driver.log = &log;
  driver.quiet = true; // the messages are printed with the outcome
  driver.replaceThumbnail = true;
  const int result = transform::cropJpegFile(in, out, frame.x, frame.y, frame.width, frame.height,
                                             write.comment.c_str(), write.coding, write.copy, driver);
  return driverOutcome(command, out, result, log, write.quiet);
}

} // namespace cli
