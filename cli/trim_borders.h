// SPDX-License-Identifier: MIT
// The frame crop --trim-borders cuts: the content inside a file's uniform borders.
#pragma once

#include "cli/options.h"
#include "transform/border_detect.h"

namespace cli {

constexpr int kMaxBorderTolerance = 255; // largest --tolerance

// Decodes `in` and finds its uniform borders within `tolerance` levels:
// *frame is the content's frame, its left and top edges outward on the block
// grid (no content cut), its right and bottom edges exact; the whole image
// when no border was found (*outcome tells). False, the reason written
// under `command`'s name, when `in` cannot be decoded or, unless
// `acceptDamaged`, lost data (`out` is then named as not written).
bool findBorderFrame(const char* command, const char* in, const char* out, int tolerance, bool acceptDamaged,
                     transform::FrameRect* frame, transform::BorderOutcome* outcome);

} // namespace cli
