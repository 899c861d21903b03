// quiltkit-cli rotate IN OUT 90|180|270: a lossless clockwise rotation.
#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

int runRotate(int argc, char** argv) {
  constexpr const char* kName = "rotate";
  TransformOptions options = transformDefaults();
  const char* words[3];
  if (int status = parseTransformArguments(kName, "IN OUT 90|180|270", argc, argv, 3, words, &options)) return status;
  if (!parseRotation(words[2], &options.spec.kind))
    return usageError(kName, "the angle is 90, 180 or 270, not '%s'", words[2]);
  return transformFile(kName, words[0], words[1], options);
}

} // namespace cli
