// SPDX-License-Identifier: MIT
// Saving a frame: crop it out of its file, drop the logo into its bottom-left
// corner and the legend into its bottom-right corner, one lossless step
// after the other. Save Frame As and the project join share this recipe.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "transform/frame_record.h"
#include "transform/write_options.h"

namespace project {

// One frame of a JPEG file with the drop files that go into it.
struct FrameCut {
  std::string source;                             // the JPEG file the frame is cut from
  transform::FrameRecord frame;                   // the frame (on its grid as shown), cut turned to its orientation
  std::string logo{};                             // drop file for the bottom-left corner; empty for none
  std::string legend{};                           // drop file for the bottom-right corner; empty for none
  std::vector<transform::FrameRect> redactions{}; // regions of the source (stored pixels) filled flat grey in the cut
};

// The steps of a cut, in the order they run.
enum class CutStep { Crop, Logo, Legend };

// The driver call of one step, given the options it is to write with;
// returns the driver's result (1 written, 0 not).
using StepCall = std::function<int(const transform::WriteOptions&)>;
// Runs a step's call (with the write options and a log of the runner's
// choosing); returns whether the step wrote its output.
using CutStepRunner = std::function<bool(CutStep step, const StepCall& call)>;

// Crops the frame into `output` (an existing file that it overwrites), turned
// to its orientation and with its redactions filled in the same pass, then drops the logo and then the
// legend into it (into the corners of the turned frame); stops when the crop
// fails (a failed logo leaves the legend to go in all the same). True when
// every step wrote.
bool cutFrame(const FrameCut& cut, const std::string& output, const CutStepRunner& run);

// Save Frame As: the cut goes into a new file beside `destination`, which
// replaces the destination only when every step succeeded; otherwise the
// new file is removed and the destination stays as it was (even when it is
// the frame's own source). On failure `reason`, when given, receives what
// went wrong in one line, with the system's words ("cannot write
// out.jpg: No space left on device").
bool saveFrame(const FrameCut& cut, const std::string& destination, const transform::WriteOptions& options = {},
               std::string* reason = nullptr);

} // namespace project
