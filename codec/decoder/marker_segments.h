// SPDX-License-Identifier: MIT
// The marker reader's segment parsers, shared by its files. Each gives false
// when the source suspended; it is then called again from its marker's start.
#pragma once

#include <cstdint>

#include "codec/decoder/decompress_session.h"

namespace codec {

// Finding markers (marker_reader.cpp).
bool readFirstMarker(DecompressSession* session); // the SOI that must open the stream
bool readNextMarker(DecompressSession* session);  // the next marker, skipping garbage

// Frame, scan and table segments (marker_segments.cpp, marker_tables.cpp).
bool readSof(DecompressSession* session, bool isBaseline, bool isProgressive, bool isArith);
bool readSos(DecompressSession* session);
bool readDht(DecompressSession* session);
bool readDqt(DecompressSession* session);
bool readDac(DecompressSession* session);
bool readDri(DecompressSession* session);
bool readLse(DecompressSession* session);

// APPn / COM handling (marker_app.cpp).
bool skipVariable(DecompressSession* session);     // skip a segment, with a trace
bool examineAppMarker(DecompressSession* session); // APP0/APP14 default routine
bool saveMarker(DecompressSession* session);       // keep the segment in markerList

} // namespace codec
