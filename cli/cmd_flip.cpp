// quiltkit-cli flip IN OUT horizontal|vertical: a lossless mirror image.
#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

int runFlip(int argc, char** argv) {
  constexpr const char* kName = "flip";
  TransformOptions options = transformDefaults();
  const char* words[3];
  if (int status = parseTransformArguments(kName, "IN OUT horizontal|vertical", argc, argv, 3, words, &options))
    return status;
  if (!parseFlip(words[2], &options.spec.kind))
    return usageError(kName, "the direction is horizontal or vertical, not '%s'", words[2]);
  return transformFile(kName, words[0], words[1], options);
}

} // namespace cli
