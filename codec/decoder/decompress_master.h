// SPDX-License-Identifier: MIT
// The decompression master's creation and its merged-upsampling test.
#pragma once

#include "codec/decoder/decompress_session.h"

namespace codec {

// Creates the master and every module of the pixel pipeline (in state 202).
void initDecompressMaster(DecompressSession* session);

// True when merged upsampling and colour conversion can serve this session.
bool useMergedUpsample(const DecompressSession* session);

} // namespace codec
