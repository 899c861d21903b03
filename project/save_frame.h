// SPDX-License-Identifier: MIT
// Saving a frame: crop it out of its file, drop the logo into its bottom-left
// corner and the legend into its bottom-right corner, one lossless step
// after the other. Save Frame As and the project join share this recipe.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "transform/drivers.h"

namespace project {

// One frame of a JPEG file with the drop files that go into it.
struct FrameCut {
  using Kind = transform::TransformKind;
  std::string source;                          // the JPEG file the frame is cut from
  uint32_t x = 0;                              // frame left edge, pixels of the image as shown (on its grid)
  uint32_t y = 0;                              // frame top edge, pixels of the image as shown (on its grid)
  uint32_t width = 0;                          // frame width, pixels
  uint32_t height = 0;                         // frame height, pixels
  Kind orientation = transform::TransformNone; // how the image is shown: the frame is cut turned so
  std::string logo;                            // drop file for the bottom-left corner; empty for none
  std::string legend;                          // drop file for the bottom-right corner; empty for none
};

// The steps of a cut, in the order they run.
enum class CutStep { Crop, Logo, Legend };

// One driver call of a step, given the options it is to run with; returns
// the driver's result (1 written, 0 not).
using DriverCall = std::function<int(const transform::DriverOptions&)>;
// Runs a step's call (with options and a log of the runner's choosing);
// returns whether the step wrote its output.
using CutStepRunner = std::function<bool(CutStep step, const DriverCall& call)>;

// Crops the frame into `output` (an existing file that it overwrites), turned
// to its orientation in the same pass, then drops the logo and then the
// legend into it (into the corners of the turned frame); stops at the first step that
// fails. True when every step wrote.
bool cutFrame(const FrameCut& cut, const std::string& output, int codingMethod, int copyMode, const CutStepRunner& run);

// Save Frame As: the cut goes into a new file beside `destination`, which
// replaces the destination only when every step succeeded; otherwise the
// new file is removed and the destination stays as it was (even when it is
// the frame's own source). On failure `reason`, when given, receives what
// went wrong in one line, with the system's words ("cannot write
// out.jpg: No space left on device").
bool saveFrame(const FrameCut& cut, const std::string& destination, int codingMethod, int copyMode,
               const transform::DriverOptions& options = {}, std::string* reason = nullptr);

} // namespace project
