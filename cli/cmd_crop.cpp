// quiltkit-cli crop IN OUT GEOMETRY: a lossless crop (or grey canvas),
// turned or mirrored in the same pass with --rotate, --flip or --orient;
// or crop IN OUT --trim-borders: the frame inside IN's uniform borders.
#include <cstring>

#include "cli/commands.h"
#include "cli/transform_command.h"
#include "cli/trim_borders.h"

namespace cli {

namespace {

constexpr const char* kName = "crop";
constexpr int kCodingNotGiven = -1; // --coding absent: the default depends on the other options
constexpr int kToleranceNotGiven = -1; // --tolerance absent

// --trim-borders and its --tolerance.
struct TrimOptions {
  bool trim = false;                   // the frame is the content inside the uniform borders
  int tolerance = kToleranceNotGiven;  // levels a border sample may leave its edge's colour
};

// Takes --trim-borders and --tolerance N.
Take takeTrimOption(int argc, char** argv, int* i, TrimOptions* options) {
  if (std::strcmp(argv[*i], "--trim-borders") == 0) {
    options->trim = true;
  } else if (std::strcmp(argv[*i], "--tolerance") == 0) {
    const char* value = optionValue(kName, argc, argv, i);
    uint32_t tolerance = 0;
    if (value == nullptr) return Take::Error;
    if (!parseUnsigned(value, &tolerance) || tolerance > uint32_t(kMaxBorderTolerance)) {
      usageError(kName, "--tolerance wants 0 to %d levels, not '%s'", kMaxBorderTolerance, value);
      return Take::Error;
    }
    options->tolerance = int(tolerance);
  } else {
    return Take::No;
  }
  *i += 1;
  return Take::Done;
}

// Crops IN to the frame inside its uniform borders (the whole image, with a note, when it has none).
int trimBorders(const char* in, const char* out, const TrimOptions& trim, const TransformOptions& options) {
  const int tolerance = trim.tolerance == kToleranceNotGiven ? transform::kBorderTolerance : trim.tolerance;
  Geometry frame;
  transform::BorderOutcome outcome = transform::BorderOutcome::NoBorder;
  if (!findBorderFrame(kName, in, out, tolerance, options.write.driver.acceptDamaged, &frame, &outcome)) return 1;
  const bool quiet = options.write.quiet;
  if (outcome == transform::BorderOutcome::NoBorder)
    note(kName, quiet, "No uniform border found in %s: the whole image is written", in);
  else if (outcome == transform::BorderOutcome::AllBorder)
    note(kName, quiet, "No uniform border found in %s (it is all one colour): the whole image is written", in);
  else
    note(kName, quiet, "%s: borders trimmed to %ux%u+%u+%u", in, frame.width, frame.height, frame.x, frame.y);
  return cropFile(in, out, frame, options);
}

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
  TrimOptions trim;
  options.write.coding = kCodingNotGiven;
  const char* args[3];
  int count = 0;
  for (int i = 0; i < argc;) {
    Take took = takeTrimOption(argc, argv, &i, &trim);
    if (took == Take::No) took = takeOrientationOption(argc, argv, &i, &options);
    if (took == Take::No) took = takeTransformOption(kName, argc, argv, &i, &options);
    if (took == Take::Error) return 2;
    if (took == Take::Done) continue;
    if (argv[i][0] == '-' && argv[i][1] != '\0') return usageError(kName, "unknown option %s", argv[i]);
    if (count == 3) return usageError(kName, "too many arguments");
    args[count++] = argv[i++];
  }
  const bool oriented = options.spec.orient || options.spec.kind != transform::TransformNone;
  if (trim.trim && oriented) return usageError(kName, "--trim-borders goes without --rotate, --flip and --orient");
  if (trim.tolerance != kToleranceNotGiven && !trim.trim) return usageError(kName, "--tolerance goes with --trim-borders");
  if (trim.trim && count != 2) return usageError(kName, "--trim-borders needs IN OUT and no GEOMETRY");
  if (!trim.trim && count != 3) return usageError(kName, "needs IN OUT GEOMETRY (or IN OUT --trim-borders)");
  if (options.write.coding == kCodingNotGiven)
    options.write.coding = oriented ? transform::CodingSame : transform::CodingOptimized;
  if (trim.trim) return trimBorders(args[0], args[1], trim, options);
  Geometry frame;
  if (!parseGeometry(args[2], &frame)) return usageError(kName, "geometry '%s' is not WxH or WxH+X+Y", args[2]);
  return cropFile(args[0], args[1], frame, options);
}

} // namespace cli
