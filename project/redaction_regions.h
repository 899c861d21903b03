// SPDX-License-Identifier: MIT
// Where a picture's redactions land: they are kept in pixels of the stored
// image (so they follow the picture through every turn, as its frames do),
// extended to the block grid the way the writer fills them, and shown or cut
// in the orientation of a frame record.
#pragma once

#include <vector>

#include "transform/frame_record.h"

namespace project {

// The frame's region in pixels of the stored image: what a redaction of it records.
transform::FrameRect storedFrameRegion(const transform::FrameRecord& frame);

// A redaction (stored pixels) as written: extended outward to the record's
// block grid and clipped to its stored image; empty when it holds no pixel
// of the image. A record whose image size is unknown gives the region as it is.
transform::FrameRect alignedRedaction(const transform::FrameRect& region, const transform::FrameRecord& frame);

// The redactions whose filled blocks reach into the frame: what a cut of
// that frame must carry (the others would change nothing in it).
std::vector<transform::FrameRect> redactionsInFrame(const std::vector<transform::FrameRect>& regions,
                                                    const transform::FrameRecord& frame);

// The redactions as a view of the record's picture shows them: on the
// block grid, in pixels of the image turned to the record's orientation.
std::vector<transform::FrameRect> shownRedactions(const std::vector<transform::FrameRect>& regions,
                                                  const transform::FrameRecord& frame);

} // namespace project
