// SPDX-License-Identifier: MIT
// Copying the source's comment and application markers into the output.
#pragma once

#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_session.h"

namespace transform {

// Which of the source's segments are carried over.
enum MarkerCopyMode : int {
  CopyNone = 0,     // none
  CopyComments = 1, // COM
  CopyAll = 2,      // COM and APP0..APP15
};

// Asks the decoder to keep the segments; after the source is set, before readHeader.
void copyMarkersSetup(codec::DecompressSession* source, MarkerCopyMode mode);

// Writes every kept segment, except a JFIF or Adobe segment that the encoder
// writes itself; after writeCoefficients, before finishCompress.
void copyMarkersExecute(codec::DecompressSession* source, codec::CompressSession* destination);

} // namespace transform
