// SPDX-License-Identifier: MIT
// The image document's redactions: regions of the stored image that every
// saved frame covering them carries filled flat, each change a step to undo.
#include "gui/redaction_edits.h"
#include "gui/widgets/dib_doc.h"
#include "project/redaction_regions.h"

namespace {

constexpr const char* kRedactPasted = "Redact Frame needs the photo's JPEG file: a pasted image has none.";

} // namespace

// Painting reads this list: the stored regions that project::shownRedactions keeps for the current
// frame record, in the coordinates the view draws in.
std::vector<transform::FrameRect> CDibDoc::shownRedactions() const {
  return project::shownRedactions(m_redactions, frame());
}

// Refusals come in a fixed order: a pasted image gets its message first, then a missing bitmap
// fails silently, then whatever refusal text gui::redactFrame gives is shown as an information
// message; success returns a default DocumentResult.
DocumentResult CDibDoc::redactFrame(int viewKey) {
  const auto refuse = [](const std::string& why) {
    return DocumentResult{false, {platform::Message{why, "", platform::MessageIcon::Information}}};
  };
  if (m_pasted) return refuse(kRedactPasted);
  if (!hasBitmap()) return {false, {}};
  const gui::RedactionEdit edit = gui::redactFrame(m_redactions, frame(), viewKey);
  if (!edit.done) return refuse(edit.refusal);
  // Only a finished edit reaches the list and the history, so a refused redaction leaves no step
  // to undo.
  applyRedactionStep(edit.step);
  return {};
}

void CDibDoc::removeRedaction(int index) {
  const gui::RedactionEdit edit = gui::removeRedaction(m_redactions, index, m_orientation);
  if (edit.done) applyRedactionStep(edit.step);
}

void CDibDoc::removeAllRedactions() {
  const gui::RedactionEdit edit = gui::removeAllRedactions(m_redactions, m_orientation);
  if (edit.done) applyRedactionStep(edit.step);
}

void CDibDoc::applyRedactionStep(const gui::EditStep& step) {
  // The new list is in place before the step is recorded, so the history records a step the
  // document already shows.
  setRedactions(step.redactionsAfter);
  recordStep(step);
}

void CDibDoc::keepRedactions(const std::vector<transform::FrameRect>& redactions) {
  std::vector<transform::FrameRect> kept;
  const transform::FrameRecord picture = frame();
  // A region whose aligned width against the current picture is zero is dropped; the rest are kept
  // in their order.
  for (const transform::FrameRect& region : redactions)
    if (project::alignedRedaction(region, picture).width > 0) kept.push_back(region);
  setRedactions(kept);
}
