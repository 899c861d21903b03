// Counting the scans of a datastream whose header has been read.
#pragma once

#include "codec/decoder/decompress_session.h"

namespace cli {

// Reads the rest of the datastream (after readHeader gave 1) and gives the
// number of scans, the first included. Markers met on the way are handled
// by the session's marker reader (saved markers join markerList). The
// session is left at EOI; the caller aborts or destroys it.
int countScans(codec::DecompressSession* session);

} // namespace cli
