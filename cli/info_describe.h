// SPDX-License-Identifier: MIT
// Names and descriptions shared by the text and JSON forms of quiltkit-cli info.
#pragma once

#include <cstdint>
#include <string>

#include "codec/decoder/decompress_session.h"

namespace cli {

// "baseline sequential", "extended sequential" or "progressive".
const char* processName(const codec::DecompressSession* s);

const char* colorSpaceName(codec::ColorSpace space);

// "APP0".."APP15" or "COM".
std::string markerName(const codec::SavedMarker* m);

// The kind of a saved marker, judged by its leading bytes ("JFIF 1.01, ...", "Exif", "comment \"...\"").
std::string markerKind(const codec::SavedMarker* m);

// The JSON form of info: one object on one line (the README lists its keys).
// `scans` counted, `trailingBytes` found after the end of the image.
void printInfoJson(const char* path, const codec::DecompressSession* s, int scans, uint64_t trailingBytes);

} // namespace cli
