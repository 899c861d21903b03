// SPDX-License-Identifier: MIT
// The short name of an orientation, as the status bar and the frame list show it.
#pragma once

#include <string>

#include "transform/transform_request.h"

namespace project {

// "0°", "90°", "180°", "270°", "flipped", "flipped 90°", "flipped 180°",
// "flipped 270°": the mirror across the vertical axis first, then the
// clockwise turn. Kinds that are no orientation read "0°".
std::string orientationText(transform::TransformKind kind);

} // namespace project
