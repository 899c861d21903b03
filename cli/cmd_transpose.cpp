// SPDX-License-Identifier: MIT
// quiltkit-cli transpose IN OUT and transverse IN OUT: lossless mirror
// images across the two diagonals.
#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

void prepareTranspose(FileCommandOptions* options) {
  prepareTransform(options, transform::TransformTranspose);
  options->spec.asShown = true;
}

void prepareTransverse(FileCommandOptions* options) {
  prepareTransform(options, transform::TransformTransverse);
  options->spec.asShown = true;
}

} // namespace cli
