// SPDX-License-Identifier: MIT
// quiltkit-cli grayscale IN OUT: the luminance component alone, losslessly.
#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

void prepareGrayscale(FileCommandOptions* options) { prepareTransform(options, transform::TransformGrayscale); }

} // namespace cli
