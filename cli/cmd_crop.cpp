// quiltkit-cli crop.
#include "cli/commands.h"

namespace cli {

int runCrop(int, char**) { return notAvailable("crop"); }

} // namespace cli
