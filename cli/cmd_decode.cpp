// quiltkit-cli decode.
#include "cli/commands.h"

namespace cli {

int runDecode(int, char**) { return notAvailable("decode"); }

} // namespace cli
