// SPDX-License-Identifier: MIT
// The edits of a picture's redactions, as undo steps: Redact Frame adds the
// frame (in pixels of the stored image), the Redactions list removes one or
// all. Each gives the step that does it, or says why there is none.
#pragma once

#include <string>
#include <vector>

#include "gui/edit_history.h"
#include "transform/frame_record.h"

namespace gui {

constexpr const char* kRedactWholeImage =
    "Draw a frame around the part to hide first: Redact Frame "
    "does not cover the whole picture.";
constexpr const char* kRedactAlready = "The frame is already redacted.";
constexpr const char* kRedactNoFrame = "There is no frame to redact.";

// A step or why there is none.
struct RedactionEdit {
  bool done = false;     // a step is in `step`
  EditStep step{};       // the step to push and apply
  std::string refusal{}; // why nothing is done (empty when done, or when there was simply nothing to do)
};

// Redact Frame: the frame of `frame` (shown in its orientation, edited in
// `view`) added to `redactions` as a region of the stored image. Refused for
// a frame covering the whole image, an empty one, or one already listed.
RedactionEdit redactFrame(const std::vector<transform::FrameRect>& redactions, const transform::FrameRecord& frame,
                          int view);

// The redaction at `index` removed (nothing for an index outside the list).
RedactionEdit removeRedaction(const std::vector<transform::FrameRect>& redactions, int index,
                              transform::Orientation orientation);

// Every redaction removed (nothing when there is none).
RedactionEdit removeAllRedactions(const std::vector<transform::FrameRect>& redactions,
                                  transform::Orientation orientation);

// "1. 120x80+16+32" list rows: the regions in the order added, as the
// writer fills them (on the block grid), in pixels of the picture as shown.
std::vector<std::string> redactionRows(const std::vector<transform::FrameRect>& redactions,
                                       const transform::FrameRecord& frame);

} // namespace gui
