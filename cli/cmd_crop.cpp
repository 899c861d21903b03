// quiltkit-cli crop IN OUT GEOMETRY: a lossless crop (or grey canvas).
#include <cstring>

#include "cli/commands.h"
#include "cli/options.h"

namespace cli {

int runCrop(int argc, char** argv) {
  constexpr const char* kName = "crop";
  WriteOptions options;
  const char* args[3];
  int count = 0;
  for (int i = 0; i < argc;) {
    Take took = takeWriteOption(kName, argc, argv, &i, &options);
    if (took == Take::Error) return 2;
    if (took == Take::Done) continue;
    if (argv[i][0] == '-' && argv[i][1] != '\0') return usageError(kName, "unknown option %s", argv[i]);
    if (count == 3) return usageError(kName, "too many arguments");
    args[count++] = argv[i++];
  }
  if (count != 3) return usageError(kName, "needs IN OUT GEOMETRY");
  Geometry frame;
  if (!parseGeometry(args[2], &frame)) return usageError(kName, "geometry '%s' is not WxH or WxH+X+Y", args[2]);
  transform::DriverLog log;
  options.driver.log = &log;
  options.driver.quiet = true; // writeStatus writes the messages with the command's prefix
  int result = transform::cropJpegFile(args[0], args[1], frame.x, frame.y, frame.width, frame.height,
                                       options.comment.c_str(), options.coding, options.copy, options.driver);
  return writeStatus(kName, args[1], result, log, options.quiet);
}

} // namespace cli
