// SPDX-License-Identifier: MIT
// Test failures name rectangles as "WxH+X+Y" (found by gtest through the
// region's namespace).
#pragma once

#include <ostream>

#include "transform/image_geometry.h"

namespace transform {
void PrintTo(const FrameRect& region, std::ostream* os);
} // namespace transform
