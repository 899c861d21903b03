// SPDX-License-Identifier: MIT
// Test-side readers and builders of what a JPEG file says about itself,
// written apart from transform/: the fields of its Exif IFDs with their
// types, the values of its XMP packet, and XMP and ICC segments to put in.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// One TIFF field as stored.
struct ExifField {
  uint16_t type = 0;   // TIFF field type
  uint32_t count = 0;  // number of values
  uint32_t number = 0; // the value of a SHORT, LONG or SLONG with one value
};

// The IFDs of an Exif payload, by tag.
struct ExifFields {
  bool valid = false;                 // the TIFF header and IFD0 were read
  std::map<uint16_t, ExifField> ifd0; // the primary image's
  std::map<uint16_t, ExifField> exif; // the Exif IFD's
  std::map<uint16_t, ExifField> ifd1; // the thumbnail's
  std::vector<uint8_t> thumbnail;     // the IFD1 JPEG, empty when none

  // The number of a field, or -1 when it is absent.
  int64_t number(const std::map<uint16_t, ExifField>& ifd, uint16_t tag) const;
};

ExifFields readExifFields(const std::vector<uint8_t>& payload);

// The first Exif segment of a JPEG file, read (not valid when there is none).
ExifFields exifFieldsOf(const std::vector<uint8_t>& jpeg);

// What makeXmp writes: a packet with an rdf:Description holding the
// properties as attributes or as elements, under prefixes of one's choosing.
struct XmpSpec {
  std::string tiffPrefix = "tiff"; // bound to http://ns.adobe.com/tiff/1.0/
  std::string exifPrefix = "exif"; // bound to http://ns.adobe.com/exif/1.0/
  bool elements = false;           // properties as elements (else attributes)
  int orientation = 0;             // tiff:Orientation, 0 for none
  uint32_t width = 0;              // exif:PixelXDimension and tiff:ImageWidth, 0 for none
  uint32_t height = 0;             // exif:PixelYDimension and tiff:ImageLength
  size_t padding = 2000;           // blanks before the "<?xpacket end" trailer
  std::string extra;               // more markup inside the description
};

// The APP1 payload: the XMP signature, then the packet.
std::vector<uint8_t> makeXmp(const XmpSpec& spec);

// One APP1 payload of an extended packet (XMP Part 3, 1.1.3.1): its part at `offset`.
std::vector<uint8_t> extendedXmpPart(const std::string& guid, const std::string& packet, size_t offset, size_t size);

// The packet of the first XMP segment of a JPEG file; empty when it has none.
std::string xmpPacketOf(const std::vector<uint8_t>& jpeg);

// The value of `qualifiedName` ("tiff:Orientation") in a packet, written as
// an attribute or as an element; "absent" when it is neither.
std::string xmpValue(const std::string& packet, const std::string& qualifiedName);

// An APP2 payload with a one-segment ICC profile whose header says
// `colourSpace` ("RGB ", "GRAY", "CMYK").
std::vector<uint8_t> iccProfile(const std::string& colourSpace);

// The marker codes of a file's segments before its first frame header, as "E0 E1 E2".
std::string leadingMarkers(const std::vector<uint8_t>& jpeg);

} // namespace testsupport
