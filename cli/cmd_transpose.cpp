// quiltkit-cli transpose IN OUT and transverse IN OUT: lossless mirror
// images across the two diagonals.
#include "cli/commands.h"
#include "cli/transform_command.h"

namespace cli {

int runTranspose(int argc, char** argv) { return runFixedTransform("transpose", {transform::TransformTranspose}, argc, argv); }

int runTransverse(int argc, char** argv) {
  return runFixedTransform("transverse", {transform::TransformTransverse}, argc, argv);
}

} // namespace cli
