// quiltkit-cli rotate IN OUT 90|180|270: a lossless clockwise rotation.
#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

bool takeRotation(const char* command, char** operands, FileCommandOptions* options) {
  if (parseRotation(operands[0], &options->spec.kind)) return true;
  usageError(command, "the angle is 90, 180 or 270, not '%s'", operands[0]);
  return false;
}

} // namespace cli
