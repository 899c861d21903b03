// SPDX-License-Identifier: MIT
// Names and descriptions shared by the text and JSON forms of quiltkit-cli info.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "codec/decoder/decompress_session.h"
#include "transform/jpeg_layout.h"
#include "transform/reveals.h"

namespace cli {

// "baseline sequential", "extended sequential" or "progressive".
const char* processName(const codec::DecompressSession* s);

const char* colorSpaceName(codec::ColorSpace space);

// "APP0".."APP15" or "COM".
std::string markerName(const codec::SavedMarker* m);

// The kind of a saved marker, judged by its leading bytes ("JFIF 1.01, ...", "Exif", "comment \"...\"").
std::string markerKind(const codec::SavedMarker* m);

// What a file reveals: its segments read, the MPF images' sizes read from
// the file and the first Exif thumbnail compared with the image.
struct FileReveals {
  transform::Reveals found;            // from the saved segments
  bool compared = false;               // the first Exif thumbnail was compared with the image
  std::optional<double> thumbnailPsnr; // its PSNR against the image reduced, when both could be decoded
};

// Reads what the file open as `file` (the session's markers saved, its
// segments walked into `layout`) reveals; with `compareThumbnail`, decodes the image at a DCT scale near the
// thumbnail's size to judge the thumbnail, when there is one that can be decoded.
FileReveals readFileReveals(const codec::DecompressSession* s, std::FILE* file, const transform::JpegLayout& layout,
                            bool compareThumbnail);

// The text form: lines after the Exif orientation and thumbnail.
void printReveals(const FileReveals& reveals);

class JsonWriter;

// The JSON form: the keys the README lists after "thumbnail".
void writeRevealsJson(JsonWriter& json, const FileReveals& reveals);

// "shows the image (PSNR 33.1 dB)": what the comparison says of the first Exif thumbnail.
std::string thumbnailVerdict(const FileReveals& reveals);

// The JSON form of info: one object on one line (the README lists its keys).
// `scans` counted, `trailingBytes` found after the end of the image.
void printInfoJson(const char* path, const codec::DecompressSession* s, int scans, uint64_t trailingBytes,
                   const FileReveals& reveals);

} // namespace cli
