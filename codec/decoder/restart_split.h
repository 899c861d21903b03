// SPDX-License-Identifier: MIT
// Whole-image reading of a sequential file with restart markers on two
// threads: a worker decodes the scan from a restart marker near its middle
// into the same arrays while the caller's thread decodes the part before it
// (restart_split.cpp). The entropy decoders give the worker copies of
// themselves (huffman_clone.cpp, arith_clone.cpp).
#pragma once

#include "codec/decoder/decompress_session.h"

namespace codec {

// Called once the only scan of a whole-image read has started: when the
// session may use two threads and the scan is worth splitting, starts the
// worker. The results are those of one thread in every case.
void startRestartSplit(DecompressSession* session);

// A copy of the session's entropy decoder for `worker` (a copy of the
// session that decodes from a restart marker on): its own bit state and
// statistics, the tables shared (read only), placed before the marker so
// that its first MCU reads the marker. Allocated from the session's image
// pool, on the session's thread.
EntropyDecoder* cloneHuffmanDecoder(DecompressSession* session, DecompressSession* worker);
EntropyDecoder* cloneArithDecoder(DecompressSession* session, DecompressSession* worker);

} // namespace codec
