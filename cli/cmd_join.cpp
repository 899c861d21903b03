// quiltkit-cli join.
#include "cli/commands.h"

namespace cli {

int runJoin(int, char**) { return notAvailable("join"); }

} // namespace cli
