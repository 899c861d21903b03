// SPDX-License-Identifier: MIT
// Checking and fitting a caller's scan script (used by the master control).
#pragma once

#include "codec/encoder/compress_session.h"

namespace codec {

// T.81 G.1.1.1: checks every entry of session->scanScript; fatal on the first
// fault. Returns whether the script is progressive.
bool validateScanScript(CompressSession* session);

// Copies the script into the image pool, dropping the bands that lie past
// limSe and cutting Se to it. Returns the entries kept.
int reduceScanScript(CompressSession* session, ScanInfo** reduced);

} // namespace codec
