// SPDX-License-Identifier: MIT
// One frame of a project: the frame record of a JPEG file, the logo and
// legend that go into it, and what is known of the file. The frame list
// keeps these; the join places them.
#pragma once

#include <string>
#include <vector>

#include "project/file_identity.h"
#include "transform/frame_record.h"

namespace project {

struct FrameEntry {
  std::string path;             // full path of the JPEG file
  std::string title;            // the document's title (its file name); empty when none was shown
  transform::FrameRecord frame; // the frame, its orientation, and the image it lies on
  bool dropLogo = false;        // drop the logo into the frame's bottom-left corner
  int dropLegend = 0;           // legend 1..3 to drop into the bottom-right corner, 0 for none
  FileIdentity identity{};      // the file as it was when the frame was added (unknown: not checked at the save)
  bool acceptDamaged = false;   // the file is damaged and the user chose to use it anyway (its damaged blocks grey)
  std::vector<transform::FrameRect>
      redactions{}; // regions of the file (stored pixels) filled wherever the frame covers them
};

} // namespace project
