// SPDX-License-Identifier: MIT
// quiltkit-cli flip IN OUT horizontal|vertical: a lossless mirror image.
#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

bool takeFlipDirection(const char* command, char** operands, FileCommandOptions* options) {
  return takeKindOperand(command, operands[0], parseFlip, "the direction is horizontal or vertical", options);
}

} // namespace cli
