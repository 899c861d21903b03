// quiltkit-cli crop IN OUT GEOMETRY: a lossless crop (or grey canvas),
// turned or mirrored in the same pass with --rotate, --flip or --orient.
#include <cstring>

#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

namespace {

constexpr const char* kName = "crop";
constexpr int kCodingNotGiven = -1; // --coding absent: the default depends on the other options

// Takes --rotate, --flip and --orient; at most one of them.
Take takeOrientationOption(int argc, char** argv, int* i, TransformOptions* options) {
  const char* arg = argv[*i];
  bool rotate = std::strcmp(arg, "--rotate") == 0, flip = std::strcmp(arg, "--flip") == 0;
  bool orient = std::strcmp(arg, "--orient") == 0;
  if (!rotate && !flip && !orient) return Take::No;
  if (options->spec.orient || options->spec.kind != transform::TransformNone) {
    usageError(kName, "--rotate, --flip and --orient go one at a time");
    return Take::Error;
  }
  if (orient) {
    options->spec.orient = true;
  } else {
    const char* value = optionValue(kName, argc, argv, i);
    if (value == nullptr) return Take::Error;
    if (rotate ? !parseRotation(value, &options->spec.kind) : !parseFlip(value, &options->spec.kind)) {
      usageError(kName, "%s does not take '%s'", arg, value);
      return Take::Error;
    }
  }
  *i += 1;
  return Take::Done;
}

} // namespace

int cropFile(const char* in, const char* out, const Geometry& frame, const TransformOptions& options) {
  const transform::TransformSpec& spec = options.spec;
  if (spec.orient || spec.kind != transform::TransformNone) {
    TransformOptions oriented = options;
    oriented.spec.crop = true;
    oriented.spec.region = {frame.x, frame.y, frame.width, frame.height};
    return transformFile(kName, in, out, oriented);
  }
  transform::DriverLog log;
  transform::DriverOptions driver = options.write.driver;
  driver.log = &log;
  driver.quiet = true; // writeStatus writes the messages with the command's prefix
  driver.replaceThumbnail = true;
  int result = transform::cropJpegFile(in, out, frame.x, frame.y, frame.width, frame.height,
                                       options.write.comment.c_str(), options.write.coding, options.write.copy, driver);
  return writeStatus(kName, out, result, log, options.write.quiet);
}

int runCrop(int argc, char** argv) {
  TransformOptions options;
  options.write.coding = kCodingNotGiven;
  const char* args[3];
  int count = 0;
  for (int i = 0; i < argc;) {
    Take took = takeOrientationOption(argc, argv, &i, &options);
    if (took == Take::No) took = takeTransformOption(kName, argc, argv, &i, &options);
    if (took == Take::Error) return 2;
    if (took == Take::Done) continue;
    if (argv[i][0] == '-' && argv[i][1] != '\0') return usageError(kName, "unknown option %s", argv[i]);
    if (count == 3) return usageError(kName, "too many arguments");
    args[count++] = argv[i++];
  }
  if (count != 3) return usageError(kName, "needs IN OUT GEOMETRY");
  Geometry frame;
  if (!parseGeometry(args[2], &frame)) return usageError(kName, "geometry '%s' is not WxH or WxH+X+Y", args[2]);
  if (options.write.coding == kCodingNotGiven) {
    bool oriented = options.spec.orient || options.spec.kind != transform::TransformNone;
    options.write.coding = oriented ? transform::CodingSame : transform::CodingOptimized;
  }
  return cropFile(args[0], args[1], frame, options);
}

} // namespace cli
