// quiltkit-cli orient IN OUT: the Exif orientation tag applied losslessly
// and set to 1.
#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

int runOrient(int argc, char** argv) {
  constexpr const char* kName = "orient";
  TransformOptions options = transformDefaults();
  const char* words[2];
  if (int status = parseTransformArguments(kName, "IN OUT", argc, argv, 2, words, &options)) return status;
  options.spec.orient = true;
  return transformFile(kName, words[0], words[1], options);
}

} // namespace cli
