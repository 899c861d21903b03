// quiltkit-cli flip IN OUT horizontal|vertical: a lossless mirror image.
#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

bool takeFlipDirection(const char* command, char** operands, FileCommandOptions* options) {
  if (parseFlip(operands[0], &options->spec.kind)) return true;
  usageError(command, "the direction is horizontal or vertical, not '%s'", operands[0]);
  return false;
}

} // namespace cli
