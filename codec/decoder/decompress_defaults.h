// SPDX-License-Identifier: MIT
// Decompression parameters set when the header has been read.
#pragma once

#include "codec/decoder/decompress_session.h"

namespace codec {

// The file's colour space guessed from its components and markers.
void guessColorSpace(DecompressSession* session);
// The guess and every output parameter's default (1:1 scaling, no quantizing).
void setDecompressDefaults(DecompressSession* session);

} // namespace codec
