// quiltkit-cli drop BASE DROP OUT: a lossless drop of one file into another.
#include <cstring>

#include "cli/commands.h"
#include "cli/options.h"

namespace cli {

int runDrop(int argc, char** argv) {
  constexpr const char* kName = "drop";
  WriteOptions options;
  uint32_t x = 0, y = 0;
  int xMode = transform::FromStart, yMode = transform::FromStart;
  const char* args[3];
  int count = 0;
  for (int i = 0; i < argc;) {
    Take took = takeWriteOption(kName, argc, argv, &i, &options);
    if (took == Take::Error) return 2;
    if (took == Take::Done) continue;
    const char* arg = argv[i];
    if (std::strcmp(arg, "--x") == 0 || std::strcmp(arg, "--y") == 0) {
      const char* value = optionValue(kName, argc, argv, &i);
      if (value == nullptr) return 2;
      if (!parseUnsigned(value, arg[2] == 'x' ? &x : &y))
        return usageError(kName, "%s needs a number of pixels, not '%s'", arg, value);
    } else if (std::strcmp(arg, "--from-right") == 0) {
      xMode = transform::FromEnd;
    } else if (std::strcmp(arg, "--from-bottom") == 0) {
      yMode = transform::FromEnd;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return usageError(kName, "unknown option %s", arg);
    } else {
      if (count == 3) return usageError(kName, "too many arguments");
      args[count++] = arg;
    }
    i++;
  }
  if (count != 3) return usageError(kName, "needs BASE DROP OUT");
  transform::DriverLog log;
  options.driver.log = &log;
  options.driver.quiet = true; // writeStatus writes the messages with the command's prefix
  int result = transform::dropJpegFile(args[0], args[1], args[2], xMode, x, yMode, y, options.comment.c_str(),
                                       options.coding, options.copy, options.driver);
  return writeStatus(kName, args[2], result, log, options.quiet);
}

} // namespace cli
