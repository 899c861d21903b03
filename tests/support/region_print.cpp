// SPDX-License-Identifier: MIT
// Printing rectangles in test failures.
#include "support/region_print.h"

namespace transform {
void PrintTo(const FrameRect& region, std::ostream* os) { *os << regionText(region); }
} // namespace transform
