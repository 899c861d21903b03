// quiltkit-cli transcode.
#include "cli/commands.h"

namespace cli {

int runTranscode(int, char**) { return notAvailable("transcode"); }

} // namespace cli
