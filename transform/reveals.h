// SPDX-License-Identifier: MIT
// What a JPEG file tells about its picture beyond the pixels, read from its
// saved segments alone: where it was taken (the Exif GPS IFD, the XMP place
// properties), the previews it carries (Exif thumbnails, the MPF index of
// further images, XMP preview pictures), XMP, comments and the camera's
// serial numbers. What `info` shows before someone shares the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codec {
struct SavedMarker;
} // namespace codec

namespace transform {

// A position of the Exif GPS IFD (Exif 2.3 section 4.6.6), in degrees.
struct GpsPosition {
  double latitude = 0;            // north positive
  double longitude = 0;           // east positive
  std::optional<double> altitude; // metres above sea level, when given
};

// One image the MPF index names besides the primary one (CIPA DC-007 5.2.3.3).
struct MpfImage {
  uint32_t length = 0; // its bytes
  uint32_t offset = 0; // where it starts, counted from the MPF segment's TIFF header
  uint32_t width = 0;  // its size, 0 until read from the file (readMpfImageSizes)
  uint32_t height = 0;
};

// An Exif thumbnail found in one Exif segment.
struct ExifThumbnail {
  int segment = 0;     // which Exif segment holds it, counting from 1
  uint32_t length = 0; // its bytes
  uint32_t width = 0;  // from its frame header, 0 when unknown
  uint32_t height = 0;
  bool oversized = false; // it declares more pixels than its bytes can code: never decoded
};

// What readReveals found.
struct Reveals {
  int exifSegments = 0;                  // APP1 Exif segments
  bool gpsPresent = false;               // some Exif segment links a GPS IFD
  std::optional<GpsPosition> gps;        // the first readable position
  std::vector<std::string> xmpLocation;  // XMP place properties holding a value (local names)
  std::vector<ExifThumbnail> thumbnails; // Exif thumbnails, in segment order
  bool mpfPresent = false;               // an APP2 "MPF" segment is there
  std::vector<MpfImage> mpfImages;       // the further images it indexes
  std::vector<std::string> xmpPreviews;  // XMP properties holding a preview picture ("xmpGImg:image")
  bool xmpPresent = false;               // a standard XMP packet
  bool extendedXmp = false;              // parts of an extended XMP packet
  bool photoshopResources = false;       // an APP13 "Photoshop 3.0" segment (it may hold a thumbnail)
  int comments = 0;                      // COM segments
  std::optional<std::string> bodySerial; // Exif BodySerialNumber (0xA431)
  std::optional<std::string> lensSerial; // Exif LensSerialNumber (0xA435)
  std::optional<std::string> ownerName;  // Exif CameraOwnerName (0xA430)
};

// Reads the saved segments (kept whole); never reads outside them.
Reveals readReveals(const codec::SavedMarker* markers);

// The XMP place properties of a packet that hold a value (local names, in
// the order --strip-location lists them).
std::vector<std::string> xmpLocationNames(std::string_view packet);

// The XMP properties of a packet that hold a preview picture ("xmpGImg:image",
// "GImage:Data", "GDepth:Data", "GDepth:Confidence"), a value or structure.
std::vector<std::string> xmpPreviewNames(std::string_view packet);

// Fills the pixel sizes of `images` from the frame headers found at their
// offsets from `mpfHeader` in the file open as `fd` (with pread); those
// that cannot be read keep 0.
void readMpfImageSizes(int fd, uint64_t mpfHeader, std::vector<MpfImage>& images);

} // namespace transform
