// quiltkit-cli info.
#include "cli/commands.h"

namespace cli {

int runInfo(int, char**) { return notAvailable("info"); }

} // namespace cli
