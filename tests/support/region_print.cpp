// SPDX-License-Identifier: MIT
// Printing driver regions in test failures.
#include "support/region_print.h"

namespace transform {
void PrintTo(const DriverRegion& region, std::ostream* os) { *os << regionText(region); }
} // namespace transform
