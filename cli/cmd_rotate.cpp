// SPDX-License-Identifier: MIT
// quiltkit-cli rotate IN OUT 90|180|270: a lossless clockwise rotation.
#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

bool takeRotation(const char* command, char** operands, FileCommandOptions* options) {
  return takeKindOperand(command, operands[0], parseRotation, "the angle is 90, 180 or 270", options);
}

} // namespace cli
