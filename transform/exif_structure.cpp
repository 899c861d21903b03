// SPDX-License-Identifier: MIT
// Walking the TIFF 6.0 structure of an Exif payload (Exif 2.3 section 4.6):
// IFD0, the Exif, GPS and interoperability IFDs, IFD1 and its thumbnail.
#include "transform/exif_structure.h"

#include <algorithm>
#include <cstdio>

namespace transform::exif {

namespace {

constexpr uint16_t kTiffMagic = 42; // after the byte order mark
constexpr uint16_t kTypeIfd = 13;   // TIFF-EP IFD offset type, read like LONG

// Indexed by TIFF type code, giving each value's size in bytes. Index 0 and any code past the
// table get 0 through typeSize, so valueBytes is 0 and such entries count as held in the entry
// itself.
constexpr uint32_t kTypeSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4}; // by type, TIFF 6.0 section 2
constexpr uint8_t kMarkerStart = 0xFF;
constexpr uint8_t kSoi = 0xD8;

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// Reads the IFD at `offset`, keeping the entries that lie within the data.
Ifd readIfd(const TiffReader& tiff, uint32_t offset, const std::string& name, std::vector<std::string>& problems) {
  Ifd ifd;
  // An offset inside the 8-byte header, zero included, yields an Ifd whose offset stays 0. Every
  // caller reads that 0 as "no IFD".
  if (offset < kTiffHeaderSize || !tiff.fits(offset, kCountSize)) {
    problems.push_back(name + " offset " + std::to_string(offset) + " points outside the Exif segment");
    return ifd;
  }
  ifd.offset = offset;
  const uint32_t count = tiff.get16(offset);
  uint32_t at = offset + kCountSize;
  // Caps the declared count at the entries that fit before the end of the data. With 100 bytes of
  // data, IFD entries starting at 90 and 12-byte entries, no entry fits. The earlier fits check
  // keeps the subtraction from going below zero.
  const uint32_t fitting = std::min(count, (tiff.length - at) / kEntrySize);
  if (fitting < count)
    problems.push_back(name + ": " + std::to_string(count - fitting) + " of " + std::to_string(count) +
                       " entries lie outside the Exif segment");
  // end starts just past the last entry that fits. The loop then stretches it over out-of-line
  // values, so it marks the last byte the IFD uses. The editor compares these ends when it decides
  // whether IFD1 can be cut.
  ifd.end = at + fitting * kEntrySize;
  for (uint32_t i = 0; i < fitting; i++, at += kEntrySize) {
    const Entry entry{at, static_cast<uint16_t>(tiff.get16(at)), static_cast<uint16_t>(tiff.get16(at + 2)),
                      tiff.get32(at + 4), tiff.get32(at + kValueField)};
    ifd.entries.push_back(entry);
    const uint32_t bytes = valueBytes(entry);
    // Values no larger than kInlineSize sit in the entry's own value field, so they add nothing to
    // end.
    if (bytes <= kInlineSize) continue;
    if (tiff.fits(entry.value, bytes))
      ifd.end = std::max(ifd.end, entry.value + bytes);
    else
      problems.push_back(name + ": the values of tag " + hex(entry.tag) + " lie outside the Exif segment");
  }
  // The link is read only when every entry fits. A cut-short IFD keeps linkAt and next at 0, so
  // nothing is read after it.
  if (fitting == count && tiff.fits(at, kLinkSize)) {
    ifd.linkAt = at;
    ifd.next = tiff.get32(at);
    ifd.end = std::max(ifd.end, at + kLinkSize);
  } else if (fitting == count) {
    problems.push_back(name + ": the link to the next IFD lies outside the Exif segment");
  }
  return ifd;
}

// Whether an entry holds one IFD offset.
bool isPointer(const Entry& entry) { return (entry.type == kTypeLong || entry.type == kTypeIfd) && entry.count == 1; }

// A sub-IFD that an entry of `parent` points at; empty when absent, bad or already seen.
Ifd readSubIfd(const TiffReader& tiff, const Ifd& parent, uint16_t tag, const std::string& name,
               std::vector<uint32_t>& seen, std::vector<std::string>& problems) {
  const Entry* entry = parent.find(tag);
  if (entry == nullptr) return {};
  if (!isPointer(*entry)) {
    problems.push_back(name + " pointer has " + typeAndCount(*entry));
    return {};
  }
  // Offsets already read stop loops, including a sub-IFD that points back at IFD0.
  if (std::find(seen.begin(), seen.end(), entry->value) != seen.end()) {
    problems.push_back(name + " offset " + std::to_string(entry->value) + " loops back to an IFD already read");
    return {};
  }
  Ifd ifd = readIfd(tiff, entry->value, name, problems);
  // A failed read leaves offset 0, which is not recorded as seen.
  if (ifd.offset != 0) seen.push_back(ifd.offset);
  return ifd;
}

constexpr uint32_t kMaxShort = 0xFFFF;
constexpr uint32_t kSignBit = 0x80000000;
constexpr uint32_t kPadField = 10; // the unused half of a SHORT's value field

// Names of the TIFF field types, for notes.
constexpr const char* kTypeNames[] = {"unknown type", "BYTE",   "ASCII", "SHORT",     "LONG",  "RATIONAL", "SBYTE",
                                      "UNDEFINED",    "SSHORT", "SLONG", "SRATIONAL", "FLOAT", "DOUBLE",   "IFD"};

bool singleNumber(const TiffReader& tiff, const Entry* entry, uint32_t* value) {
  return entry != nullptr && readNumber(tiff, *entry, value);
}

// IFD1's JPEGInterchangeFormat and its length (Exif 2.3 section 4.6.5).
void findThumbnail(const TiffReader& tiff, Structure& s) {
  const Entry* offsetEntry = s.ifd1.find(kTagThumbnailOffset);
  const Entry* lengthEntry = s.ifd1.find(kTagThumbnailLength);
  // A thumbnail with neither tag is simply absent and gets no note. Only a half-present or
  // non-numeric pair gets one.
  if (offsetEntry == nullptr && lengthEntry == nullptr) return;
  uint32_t offset = 0, length = 0;
  if (!singleNumber(tiff, offsetEntry, &offset) || !singleNumber(tiff, lengthEntry, &length)) {
    s.problems.push_back("IFD1: the thumbnail's offset or length tag is missing or not one number");
    return;
  }
  // A zero length leaves thumbnailLength at 0, which the editor treats as having no thumbnail.
  if (length == 0) return;
  if (offset < kTiffHeaderSize || !tiff.fits(offset, length)) {
    s.problems.push_back("the thumbnail (offset " + std::to_string(offset) + ", " + std::to_string(length) +
                         " bytes) lies outside the Exif segment");
    return;
  }
  s.thumbnailOffset = offset;
  s.thumbnailLength = length;
  // Only the first two bytes are checked, for 0xFF 0xD8.
  s.thumbnailIsJpeg = length >= 2 && tiff.data[offset] == kMarkerStart && tiff.data[offset + 1] == kSoi;
  if (!s.thumbnailIsJpeg) s.problems.push_back("the thumbnail is not a JPEG image");
}

} // namespace

// Positions are TIFF offsets; base shifts them past the payload's header in the output buffer.
void TiffWriter::put16(uint32_t at, uint32_t value) {
  bytes[base + at + (bigEndian ? 1 : 0)] = static_cast<uint8_t>(value);
  bytes[base + at + (bigEndian ? 0 : 1)] = static_cast<uint8_t>(value >> 8);
}

void TiffWriter::put32(uint32_t at, uint32_t value) {
  // Big-endian puts the high half first. So 0x00010002 becomes 00 01 00 02, and little-endian
  // gives 02 00 01 00.
  put16(at + (bigEndian ? 2 : 0), value & 0xFFFF);
  put16(at + (bigEndian ? 0 : 2), value >> 16);
}

const Entry* Ifd::find(uint16_t tag) const {
  for (const Entry& entry : entries)
    if (entry.tag == tag) return &entry;
  return nullptr;
}

// Only one value counts. A SHORT comes from the first two bytes of the value field in the file's
// byte order. A LONG or a non-negative SLONG comes from the whole field.
bool readNumber(const TiffReader& tiff, const Entry& entry, uint32_t* value) {
  if (entry.count != 1) return false;
  if (entry.type == kTypeShort)
    *value = tiff.get16(entry.at + kValueField);
  else if (entry.type == kTypeLong || (entry.type == kTypeSLong && (entry.value & kSignBit) == 0))
    *value = entry.value;
  else
    return false;
  return true;
}

void writeNumber(TiffWriter& writer, const Entry& entry, uint32_t value) {
  // A SHORT keeps its type when the value fits in 16 bits, and its unused half is zeroed. A larger
  // value, such as a width of 70000, turns the entry into a LONG in place.
  if (entry.type == kTypeShort && value <= kMaxShort) {
    writer.put16(entry.at + kValueField, value);
    writer.put16(entry.at + kPadField, 0);
    return;
  }
  if (entry.type == kTypeShort) writer.put16(entry.at + 2, kTypeLong);
  writer.put32(entry.at + kValueField, value);
}

std::string notANumber(const std::string& what, const Entry& entry) {
  // Type codes past the table print as "unknown type".
  const char* type = entry.type < std::size(kTypeNames) ? kTypeNames[entry.type] : kTypeNames[0];
  // A single SLONG can only fail readNumber by being negative, so that case gets its own wording.
  if (entry.count == 1 && entry.type == kTypeSLong) return what + " is stored as a negative SLONG";
  return what + " is stored as " + std::to_string(entry.count) + " " + type + (entry.count == 1 ? "" : "s") +
         ", not one whole number";
}

uint32_t typeSize(uint16_t type) { return type < std::size(kTypeSizes) ? kTypeSizes[type] : 0; }

uint32_t valueBytes(const Entry& entry) {
  // The product is taken in 64 bits and clamped. A huge count then gives UINT32_MAX, which no fits
  // check accepts, rather than wrapping to a small size.
  const uint64_t bytes = uint64_t{typeSize(entry.type)} * entry.count;
  return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
}

std::string typeAndCount(const Entry& entry) {
  // One format string, kept whole in the binary (pieces of words built by
  // string concatenation end up split in the code, where lintian's spelling
  // check reads them as misspellings).
  char text[48];
  std::snprintf(text, sizeof text, "type %u and count %u", static_cast<unsigned>(entry.type),
                static_cast<unsigned>(entry.count));
  return text;
}

Structure parseStructure(const TiffReader& given) {
  Structure s;
  TiffReader tiff = given;
  if (tiff.length < kTiffHeaderSize) {
    s.problems.push_back("the TIFF header is cut short");
    return s;
  }
  const uint8_t order = tiff.data[0];
  // Both bytes must match, as "II" (little-endian) or "MM" (big-endian).
  if (order != tiff.data[1] || (order != 'I' && order != 'M')) {
    s.problems.push_back("unknown TIFF byte order");
    return s;
  }
  // The given reader's byte order is replaced on the copy, so all later reads use the file's own
  // order.
  tiff.bigEndian = s.bigEndian = order == 'M';
  if (tiff.get16(2) != kTiffMagic) {
    s.problems.push_back("the TIFF header does not carry 42");
    return s;
  }
  s.ifd0 = readIfd(tiff, tiff.get32(4), "IFD0", s.problems);
  // parsed means IFD0 was read. Problems in the sub-IFDs or IFD1 only add notes.
  if (s.ifd0.offset == 0) return s;
  s.parsed = true;
  std::vector<uint32_t> seen = {s.ifd0.offset};
  s.exifIfd = readSubIfd(tiff, s.ifd0, kTagExifIfd, "Exif IFD", seen, s.problems);
  const Ifd gps = readSubIfd(tiff, s.ifd0, kTagGpsIfd, "GPS IFD", seen, s.problems);
  // When the Exif IFD is absent, its empty entry list makes this empty too.
  const Ifd interop = readSubIfd(tiff, s.exifIfd, kTagInteropIfd, "interoperability IFD", seen, s.problems);
  // otherEnd is the end of every IFD but IFD1. The editor cuts IFD1 and the thumbnail only when
  // both start at or after it.
  s.otherEnd = std::max({s.ifd0.end, s.exifIfd.end, gps.end, interop.end});
  if (s.ifd0.next == 0) return s;
  if (std::find(seen.begin(), seen.end(), s.ifd0.next) != seen.end()) {
    s.problems.push_back("IFD1 offset " + std::to_string(s.ifd0.next) + " loops back to an IFD already read");
    return s;
  }
  s.ifd1 = readIfd(tiff, s.ifd0.next, "IFD1", s.problems);
  // IFD1's own link is reported but not followed.
  if (s.ifd1.next != 0) s.problems.push_back("IFD1 links to a further IFD, which is not read");
  findThumbnail(tiff, s);
  return s;
}

} // namespace transform::exif
