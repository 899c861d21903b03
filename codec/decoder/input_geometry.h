// SPDX-License-Identifier: MIT
// Frame and scan geometry computed by the input controller.
#pragma once

#include "codec/decoder/decompress_session.h"

namespace codec {

// Once per datastream at the first SOS: limits, block size, component sizes.
void initialSetup(DecompressSession* session);
// Before each scan's data: the MCU composition of the scan.
void perScanSetup(DecompressSession* session);
// Gives every component of the scan its own copy of its quantization table.
void latchQuantTables(DecompressSession* session);

} // namespace codec
