// SPDX-License-Identifier: MIT
// quiltkit-cli orient IN OUT: the Exif orientation tag applied losslessly
// and set to 1; a file already upright is copied losslessly (unchanged).
#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

void prepareOrient(FileCommandOptions* options) {
  prepareTransform(options, transform::TransformNone);
  options->spec.orient = true;
}

} // namespace cli
