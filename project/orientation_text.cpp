// SPDX-License-Identifier: MIT
// Orientation names by kind value.
#include "project/orientation_text.h"

#include <iterator>

namespace project {

namespace {

// By kind: none, flip H, flip V, transpose, transverse, 90, 180, 270.
const char* const kTexts[] = {"0°", "flipped", "flipped 180°", "flipped 270°", "flipped 90°", "90°", "180°", "270°"};

} // namespace

std::string orientationText(transform::TransformKind kind) {
  const int i = static_cast<int>(kind);
  return i >= 0 && i < static_cast<int>(std::size(kTexts)) ? kTexts[i] : kTexts[0];
}

} // namespace project
