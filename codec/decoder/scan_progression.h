// SPDX-License-Identifier: MIT
// Progressive scan bookkeeping shared by the Huffman and arithmetic entropy
// decoders: the scan parameter checks and the per-coefficient record of
// successive approximation (T.81 G.1.1.1).
#pragma once

#include "codec/decoder/decompress_session.h"

namespace codec {

// Gives the session its coefBits record, every coefficient not yet seen (-1).
void initCoefBits(DecompressSession* session);
// T.81 G.1.1.1.1-G.1.1.1.3: rejects impossible Ss, Se, Ah, Al; records the
// bits this scan brings, warning about scans that do not continue a component's
// progression.
void checkProgressiveScan(DecompressSession* session);

} // namespace codec
