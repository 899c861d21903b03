// SPDX-License-Identifier: MIT
// Test-side Exif writer: builds APP1 Exif payloads (TIFF 6.0 in either byte
// order) with an orientation, pixel dimensions and an IFD1 thumbnail, and
// puts them into JPEG files. Independent of transform/exif.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// What makeExif writes.
struct ExifSpec {
  bool bigEndian = false;           // "MM" byte order (else "II")
  int orientation = 0;              // IFD0 tag 0x0112, 0 for none
  bool dimensions = false;          // an Exif IFD with PixelX/YDimension
  uint32_t width = 0;               // PixelXDimension
  uint32_t height = 0;              // PixelYDimension
  bool shortDimensions = false;     // dimensions as SHORT (else LONG)
  uint16_t dimensionType = 0;       // when set: SHORT (3), LONG (4) or SLONG (9), as writers differ
  uint16_t orientationType = 3;     // the orientation's type: SHORT, or LONG / SLONG / RATIONAL (5) for odd files
  bool imageSize = false;           // IFD0 ImageWidth and ImageLength too, of the dimensions' type and size
  std::string make = "QuiltkitCam"; // IFD0 Make (stored outside its entry), empty for none
  std::vector<uint8_t> thumbnail;   // IFD1 JPEGInterchangeFormat data, empty for no IFD1
};

// Layout of a payload makeExif wrote, as offsets into the payload.
struct ExifLayout {
  size_t tiff = 6;             // TIFF header (after "Exif\0\0")
  size_t ifd0 = 0;             // IFD0
  size_t orientationEntry = 0; // IFD0 entry 0x0112, 0 when absent
  size_t exifIfd = 0;          // Exif IFD, 0 when absent
  size_t ifd1 = 0;             // IFD1, 0 when absent
  size_t thumbnail = 0;        // thumbnail bytes, 0 when absent
};

// The payload of an APP1 segment: "Exif\0\0" then the TIFF structure.
std::vector<uint8_t> makeExif(const ExifSpec& spec, ExifLayout* layout = nullptr);

// A payload ("II") with orientation 1 and a GPS IFD holding a latitude
// whose degrees are `degrees` (a number to find in a file's bytes).
std::vector<uint8_t> makeExifWithGps(uint32_t degrees);

// The JPEG file with an APP1 segment carrying `payload` right after SOI
// (after a leading APP0 JFIF segment when there is one).
std::vector<uint8_t> insertApp1(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& payload);

// The JPEG file with a segment of `marker` carrying `payload` right after
// SOI (after a leading APP0 JFIF segment and any APP1 segments).
std::vector<uint8_t> insertSegment(const std::vector<uint8_t>& jpeg, int marker, const std::vector<uint8_t>& payload);

// Payloads of every APP1 Exif segment in a JPEG file, in file order.
std::vector<std::vector<uint8_t>> exifPayloads(const std::vector<uint8_t>& jpeg);

// TIFF numbers of a payload in its own byte order; `at` counts from the payload's start.
uint32_t exifGet16(const std::vector<uint8_t>& payload, size_t at);
uint32_t exifGet32(const std::vector<uint8_t>& payload, size_t at);
void exifPut16(std::vector<uint8_t>& payload, size_t at, uint32_t value);
void exifPut32(std::vector<uint8_t>& payload, size_t at, uint32_t value);

} // namespace testsupport
