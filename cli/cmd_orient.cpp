// quiltkit-cli orient IN OUT: the Exif orientation tag applied losslessly
// and set to 1.
#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

int runOrient(int argc, char** argv) {
  transform::TransformSpec spec;
  spec.orient = true;
  return runFixedTransform("orient", spec, argc, argv);
}

} // namespace cli
