// quiltkit-cli crop IN OUT GEOMETRY: a lossless crop (or grey canvas).
#include "cli/commands.h"

namespace cli {

namespace {

constexpr const char* kName = "crop";

} // namespace

bool takeCropOperands(const char* command, char** operands, FileCommandOptions* options) {
  if (parseGeometry(operands[0], &options->frame)) return true;
  usageError(command, "geometry '%s' is not WxH or WxH+X+Y", operands[0]);
  return false;
}

FileOutcome cropFile(const char* in, const char* out, const FileCommandOptions& options) {
  const WriteOptions& write = options.write;
  const Geometry& frame = options.frame;
  transform::DriverLog log;
  transform::DriverOptions driver = write.driver;
  driver.log = &log;
  driver.quiet = true; // the messages are printed with the outcome
  const int result = transform::cropJpegFile(in, out, frame.x, frame.y, frame.width, frame.height,
                                             write.comment.c_str(), write.coding, write.copy, driver);
  return driverOutcome(kName, out, result, log, write.quiet);
}

} // namespace cli
