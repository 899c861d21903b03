// SPDX-License-Identifier: MIT
// Reading and rewriting an Exif payload (the bytes after an APP1 marker's
// length, starting with "Exif\0\0"): the TIFF 6.0 structure in either byte
// order, the orientation, the pixel dimensions and the IFD1 thumbnail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace codec {
struct SavedMarker;
} // namespace codec

namespace transform {

// What readExif found.
struct ExifInfo {
  bool present = false;              // an Exif payload was given ("Exif\0\0" header)
  bool parsed = false;               // its TIFF structure could be read
  bool bigEndian = false;            // "MM" byte order
  int orientation = 0;               // tag 0x0112 as read, 0 when absent or not a number
  bool orientationTagged = false;    // tag 0x0112 is there (whether or not it holds a number)
  uint32_t thumbnailOffset = 0;      // thumbnail JPEG within the payload, 0 when none (or not a JPEG)
  uint32_t thumbnailLength = 0;      // its length in bytes, 0 when none
  uint32_t thumbnailWidth = 0;       // from the thumbnail's frame header, 0 when unknown
  uint32_t thumbnailHeight = 0;      // from the thumbnail's frame header, 0 when unknown
  bool thumbnailOversized = false;   // it declares more pixels than its bytes can code: never decoded
  std::vector<std::string> problems; // one line per odd part found
};

// Reads the structure of an Exif payload; never reads outside [payload, payload + length).
ExifInfo readExif(const uint8_t* payload, size_t length);

// What editExif changes.
struct ExifEdit {
  bool setOrientation = false;                               // write tag 0x0112
  int orientation = 1;                                       // its new value, 1..8
  bool setDimensions = false;                                // write PixelX/YDimension, IFD0's ImageWidth/Length
  uint32_t width = 0;                                        // new PixelXDimension
  uint32_t height = 0;                                       // new PixelYDimension
  enum Thumbnail { Keep, Replace, Remove } thumbnail = Keep; // what happens to the IFD1 thumbnail
  std::vector<uint8_t> newThumbnail;                         // with Replace: the new thumbnail JPEG
};

// The largest payload that fits one APP1 segment (its length field counts itself).
constexpr size_t kMaxExifPayload = 65533;

// The payload rewritten (fits one APP1 segment: at most 65533 bytes; a thumbnail that does not
// fit is left out and noted). Unparseable data comes back untouched, with a note.
std::vector<uint8_t> editExif(const uint8_t* payload, size_t length, const ExifEdit& edit,
                              std::vector<std::string>& notes);

// True when the payload starts with the "Exif\0\0" header.
bool isExifPayload(const uint8_t* payload, size_t length);

// The APP1 segments with an Exif payload among a decoder's saved markers.
int countExifSegments(const codec::SavedMarker* markers);

// The note for a file carrying more than one Exif segment: only the first is edited.
std::string extraExifSegmentsNote(int segmentCount);

} // namespace transform
