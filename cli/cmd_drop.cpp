// quiltkit-cli drop.
#include "cli/commands.h"

namespace cli {

int runDrop(int, char**) { return notAvailable("drop"); }

} // namespace cli
