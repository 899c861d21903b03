// SPDX-License-Identifier: MIT
// The TIFF 6.0 structure of an Exif payload as found: the IFDs that matter
// here, their entries, where the thumbnail lies, and what looked wrong.
// Every read is bounds-checked against the data given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace transform::exif {

constexpr uint32_t kHeaderSize = 6;     // "Exif\0\0" ahead of the TIFF header
constexpr uint32_t kTiffHeaderSize = 8; // byte order, 42, offset of IFD0 (TIFF 6.0 section 2)
constexpr uint32_t kEntrySize = 12;     // tag, type, count, value or offset
constexpr uint32_t kCountSize = 2;      // entry count ahead of the entries
constexpr uint32_t kLinkSize = 4;       // offset of the next IFD after the entries
constexpr uint32_t kInlineSize = 4;     // values of at most this many bytes sit in the entry
constexpr uint32_t kValueField = 8;     // offset of the value field within an entry
constexpr uint32_t kMinOrientation = 1; // Exif 2.3 section 4.6.4 A: orientation values 1..8
constexpr uint32_t kMaxOrientation = 8;

constexpr uint16_t kTypeShort = 3; // TIFF field types (TIFF 6.0 section 2)
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeSLong = 9;

constexpr uint16_t kTagImageWidth = 0x0100;      // IFD0 (some cameras) and IFD1: width in pixels
constexpr uint16_t kTagImageLength = 0x0101;     // IFD0 (some cameras) and IFD1: height in pixels
constexpr uint16_t kTagCompression = 0x0103;     // IFD1: 6 for a JPEG thumbnail
constexpr uint16_t kTagOrientation = 0x0112;     // IFD0
constexpr uint16_t kTagThumbnailOffset = 0x0201; // IFD1 JPEGInterchangeFormat
constexpr uint16_t kTagThumbnailLength = 0x0202; // IFD1 JPEGInterchangeFormatLength
constexpr uint16_t kTagExifIfd = 0x8769;         // IFD0: the Exif IFD
constexpr uint16_t kTagGpsIfd = 0x8825;          // IFD0: the GPS IFD
constexpr uint16_t kTagPixelX = 0xA002;          // Exif IFD PixelXDimension
constexpr uint16_t kTagPixelY = 0xA003;          // Exif IFD PixelYDimension
constexpr uint16_t kTagInteropIfd = 0xA005;      // Exif IFD: the interoperability IFD

// Reads TIFF numbers in the structure's byte order; offsets count from the TIFF header.
struct TiffReader {
  const uint8_t* data; // the TIFF header
  uint32_t length;     // bytes from there
  bool bigEndian;      // "MM"

  bool fits(uint64_t at, uint64_t size) const { return at <= length && size <= length - at; }
  uint32_t get16(uint32_t at) const { return bigEndian ? data[at] << 8 | data[at + 1] : data[at] | data[at + 1] << 8; }
  uint32_t get32(uint32_t at) const {
    return bigEndian ? get16(at) << 16 | get16(at + 2) : get16(at) | get16(at + 2) << 16;
  }
};

// Writes TIFF numbers in a byte order into a byte vector.
struct TiffWriter {
  std::vector<uint8_t>& bytes; // the whole payload
  uint32_t base;               // payload offset of the TIFF header
  bool bigEndian;              // "MM"

  void put16(uint32_t at, uint32_t value);
  void put32(uint32_t at, uint32_t value);
};

// One IFD entry as found.
struct Entry {
  uint32_t at;    // TIFF offset of the entry
  uint16_t tag;   // tag number
  uint16_t type;  // field type
  uint32_t count; // number of values
  uint32_t value; // the value field: inline bytes or offset of the values
};

// One IFD as found.
struct Ifd {
  uint32_t offset = 0;        // TIFF offset, 0 when absent
  std::vector<Entry> entries; // the entries that lie within the data
  uint32_t linkAt = 0;        // TIFF offset of the next-IFD link, 0 when it is outside the data
  uint32_t next = 0;          // the link's value
  uint32_t end = 0;           // end of the IFD and of the values it points at

  const Entry* find(uint16_t tag) const;
};

// An Exif payload's structure.
struct Structure {
  bool parsed = false;               // the TIFF header and IFD0 could be read
  bool bigEndian = false;            // "MM"
  Ifd ifd0;                          // the primary image's IFD
  Ifd exifIfd;                       // the Exif IFD, offset 0 when absent
  Ifd ifd1;                          // the thumbnail's IFD, offset 0 when absent
  uint32_t otherEnd = 0;             // end of everything known except IFD1 and its thumbnail
  uint32_t thumbnailOffset = 0;      // TIFF offset of the thumbnail, 0 when none usable
  uint32_t thumbnailLength = 0;      // its length
  bool thumbnailIsJpeg = false;      // it starts with SOI
  std::vector<std::string> problems; // one line per odd part
};

// The structure of the TIFF data after the "Exif\0\0" header.
Structure parseStructure(const TiffReader& tiff);

// Bytes of one value of a field type, 0 for unknown types.
uint32_t typeSize(uint16_t type);

// Byte size of an entry's values when it fits in 32 bits, else UINT32_MAX.
uint32_t valueBytes(const Entry& entry);

// The value of an entry holding one whole number: SHORT, LONG, or SLONG
// that is not negative (writers use all three where TIFF names one); false
// for any other type or count.
bool readNumber(const TiffReader& tiff, const Entry& entry, uint32_t* value);

// Writes `value` into an entry that readNumber reads, keeping its type
// (a SHORT too small for the value becomes a LONG).
void writeNumber(TiffWriter& writer, const Entry& entry, uint32_t value);

// Width and height from a JPEG stream's frame header (T.81 B.2.2); false when none lies before the first scan.
bool frameSize(const uint8_t* jpeg, uint32_t length, uint32_t* width, uint32_t* height);

// "the orientation tag is stored as 2 RATIONALs": why an entry is no number.
std::string notANumber(const std::string& what, const Entry& entry);

// "type T and count N": the shape of an entry that is not what its tag needs,
// for the problems reported.
std::string typeAndCount(const Entry& entry);

} // namespace transform::exif
