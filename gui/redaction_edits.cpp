// SPDX-License-Identifier: MIT
// The edits of a picture's redactions.
#include "gui/redaction_edits.h"

#include <algorithm>

#include "project/redaction_regions.h"

namespace gui {

namespace {

// A step that changes the redactions from `before` to `after` and nothing else.
RedactionEdit redactionStep(EditKind kind, int view, transform::Orientation orientation,
                            const std::vector<transform::FrameRect>& before, std::vector<transform::FrameRect> after) {
  // The step records the same orientation before and after, so undoing or redoing it changes only
  // the redactions.
  RedactionEdit edit;
  edit.done = true;
  edit.step.kind = kind;
  edit.step.view = view;
  edit.step.orientationBefore = orientation;
  edit.step.orientationAfter = orientation;
  edit.step.redactionsBefore = before;
  edit.step.redactionsAfter = std::move(after);
  return edit;
}

// A refusal has done false and says why, unlike the default-built RedactionEdit, which refuses
// silently.
RedactionEdit refused(const char* why) { return {.done = false, .step = {}, .refusal = why}; }

} // namespace

RedactionEdit redactFrame(const std::vector<transform::FrameRect>& redactions, const transform::FrameRecord& frame,
                          int view) {
  const transform::FrameRect& r = frame.region;
  if (r.width < 1 || r.height < 1) return refused(kRedactNoFrame);
  const transform::OrientedImage image = frame.image();
  // A frame reaching or passing every edge of the image as shown counts as the whole image.
  if (r.x <= 0 && r.y <= 0 && r.width >= image.shownWidth() && r.height >= image.shownHeight())
    return refused(kRedactWholeImage);
  // The region is kept in pixels of the stored image, so it stays on the same content whatever
  // orientation is shown later. The duplicate check compares exact rectangles in those same
  // coordinates.
  const transform::FrameRect stored = project::storedFrameRegion(frame);
  if (std::find(redactions.begin(), redactions.end(), stored) != redactions.end()) return refused(kRedactAlready);
  std::vector<transform::FrameRect> after = redactions;
  after.push_back(stored);
  RedactionEdit edit = redactionStep(EditKind::RedactFrame, view, frame.orientation, redactions, std::move(after));
  // The frame is the same before and after, so undoing the step does not move the frame.
  edit.step.frameBefore = edit.step.frameAfter = r; // the frame stays where it is
  return edit;
}

RedactionEdit removeRedaction(const std::vector<transform::FrameRect>& redactions, int index,
                              transform::Orientation orientation) {
  // An index outside the list returns done false with an empty refusal: there is nothing to do and
  // no message to show.
  if (index < 0 || size_t(index) >= redactions.size()) return {};
  std::vector<transform::FrameRect> after = redactions;
  after.erase(after.begin() + index);
  return redactionStep(EditKind::RemoveRedaction, 0, orientation, redactions, std::move(after));
}

RedactionEdit removeAllRedactions(const std::vector<transform::FrameRect>& redactions,
                                  transform::Orientation orientation) {
  if (redactions.empty()) return {};
  // The step's after list is empty, and its before list holds every region, so undo restores them
  // in order.
  return redactionStep(EditKind::RemoveRedactions, 0, orientation, redactions, {});
}

std::vector<std::string> redactionRows(const std::vector<transform::FrameRect>& redactions,
                                       const transform::FrameRecord& frame) {
  std::vector<std::string> rows;
  for (const transform::FrameRect& region : redactions) {
    // Each stored region is first placed as the writer fills it, then turned into pixels of the
    // image as shown. The row number counts from 1.
    const transform::FrameRect placed = project::alignedRedaction(region, frame);
    const transform::FrameRect shown = frame.image().shownRect(placed);
    rows.push_back(std::to_string(rows.size() + 1) + ". " + transform::regionText(shown));
  }
  return rows;
}

} // namespace gui
