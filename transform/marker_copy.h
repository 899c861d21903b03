// SPDX-License-Identifier: MIT
// Copying the source's comment and application markers into the output.
#pragma once

#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_session.h"
#include "transform/write_options.h"

namespace transform {

// Asks the decoder to keep the segments; after the source is set, before readHeader.
void copyMarkersSetup(codec::DecompressSession* source, MarkerCopyMode mode);

// Writes every kept segment, except a JFIF or Adobe segment that the encoder
// writes itself; after writeCoefficients, before finishCompress.
void copyMarkersExecute(codec::DecompressSession* source, codec::CompressSession* destination);

} // namespace transform
