// SPDX-License-Identifier: MIT
// Test failures name driver regions as "WxH+X+Y" (found by gtest through the
// region's namespace).
#pragma once

#include <ostream>

#include "transform/drivers.h"

namespace transform {
void PrintTo(const DriverRegion& region, std::ostream* os);
} // namespace transform
