// quiltkit-cli grayscale IN OUT: the luminance component alone, losslessly.
#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

int runGrayscale(int argc, char** argv) { return runFixedTransform("grayscale", {transform::TransformGrayscale}, argc, argv); }

} // namespace cli
