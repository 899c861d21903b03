// SPDX-License-Identifier: MIT
// Test-side metadata readers and builders.
#include "metadata_reader.h"

#include <algorithm>
#include <cstdio>

#include "exif_writer.h"
#include "jpeg_segments.h"

namespace testsupport {

namespace {

// Every IFD and thumbnail offset stored in the payload counts from the TIFF header, so it is added
// to this before indexing the payload.
constexpr size_t kTiff = 6; // the TIFF header, after "Exif\0\0"
// These are the only field types whose single value number() accepts. readIfd reads SHORT values
// from 16 bits and every other type from 32.
constexpr uint16_t kShort = 3, kLong = 4, kSLong = 9;
// Both signatures are built with an explicit length so each string keeps the zero byte that ends
// the signature. Constructing from the bare literal would drop that byte.
const std::string kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
const std::string kExtendedSignature("http://ns.adobe.com/xmp/extension/\0", 35);

// The fields of the IFD at TIFF offset `offset`; its next-IFD link in *next.
std::map<uint16_t, ExifField> readIfd(const std::vector<uint8_t>& p, uint32_t offset, uint32_t* next) {
  std::map<uint16_t, ExifField> fields;
  *next = 0;
  // `at` is the payload position of the IFD's 16-bit entry count; for example, offset 8 gives
  // payload byte 14.
  const size_t at = kTiff + offset;
  // Offset 0 means no IFD, because a zero next-IFD link ends the chain. That case, and an IFD
  // whose count would lie past the payload, give an empty map with *next left at 0.
  if (offset == 0 || at + 2 > p.size()) return fields;
  const uint32_t count = exifGet16(p, at);
  // Each entry is 12 bytes: tag, type, count, then four value bytes. The loop stops at the first
  // entry that would not fit whole, so a count larger than the data is cut short rather than read
  // past the end.
  for (uint32_t i = 0; i < count && at + 2 + 12 * (i + 1) <= p.size(); i++) {
    const size_t e = at + 2 + 12 * i;
    ExifField f{static_cast<uint16_t>(exifGet16(p, e + 2)), exifGet32(p, e + 4), 0};
    // A SHORT is read from the first two value bytes and any other type as one 32-bit number.
    // number() only uses this for a single SHORT, LONG or SLONG.
    f.number = f.type == kShort ? exifGet16(p, e + 8) : exifGet32(p, e + 8);
    // A repeated tag keeps its last entry.
    fields[static_cast<uint16_t>(exifGet16(p, e))] = f;
  }
  // The four-byte next-IFD link follows the last entry; if the payload is too short to hold it,
  // *next stays 0.
  if (at + 2 + 12 * count + 4 <= p.size()) *next = exifGet32(p, at + 2 + 12 * count);
  return fields;
}

void appendText(std::vector<uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

} // namespace

int64_t ExifFields::number(const std::map<uint16_t, ExifField>& ifd, uint16_t tag) const {
  auto it = ifd.find(tag);
  if (it == ifd.end()) return -1;
  const ExifField& f = it->second;
  // Several values, or a type such as RATIONAL or ASCII, also give -1; for example, a SHORT with
  // count 2 gives -1.
  if (f.count != 1 || (f.type != kShort && f.type != kLong && f.type != kSLong)) return -1;
  return f.number;
}

ExifFields readExifFields(const std::vector<uint8_t>& p) {
  ExifFields out;
  if (p.size() < kTiff + 8 || (p[kTiff] != 'I' && p[kTiff] != 'M') || exifGet16(p, kTiff + 2) != 42) return out;
  uint32_t next = 0, ignored = 0;
  // The 32-bit value at TIFF offset 4 points at IFD0; IFD0's next link is kept because it locates
  // IFD1.
  out.ifd0 = readIfd(p, exifGet32(p, kTiff + 4), &next);
  // An IFD0 with no entries counts as unreadable.
  out.valid = !out.ifd0.empty();
  // Tag 0x8769 is the Exif IFD pointer, and its number serves as that IFD's offset; the Exif IFD's
  // own next link is not followed.
  if (out.ifd0.count(0x8769) != 0) out.exif = readIfd(p, out.ifd0[0x8769].number, &ignored);
  // When IFD0 has no next link, `next` is 0 and IFD1 is an empty map.
  out.ifd1 = readIfd(p, next, &ignored);
  // Tags 0x0201 and 0x0202 give the thumbnail's offset and byte length; number() gives -1 when
  // either is missing or malformed.
  const int64_t at = out.number(out.ifd1, 0x0201), length = out.number(out.ifd1, 0x0202);
  // The thumbnail is copied only if both values are positive and it lies inside the payload; for
  // example, offset 500 and length 1000 need at least 1506 bytes.
  if (at > 0 && length > 0 && kTiff + size_t(at + length) <= p.size())
    out.thumbnail.assign(p.begin() + long(kTiff + at), p.begin() + long(kTiff + at + length));
  return out;
}

ExifFields exifFieldsOf(const std::vector<uint8_t>& jpeg) {
  // Only the first Exif payload is read; a file with none gives a default ExifFields whose valid
  // is false.
  std::vector<std::vector<uint8_t>> payloads = exifPayloads(jpeg);
  return payloads.empty() ? ExifFields{} : readExifFields(payloads[0]);
}

std::vector<uint8_t> makeXmp(const XmpSpec& spec) {
  std::vector<std::pair<std::string, std::string>> properties;
  if (spec.orientation != 0) properties.push_back({spec.tiffPrefix + ":Orientation", std::to_string(spec.orientation)});
  // A nonzero width writes both dimensions under both prefixes; height is written as given, even
  // if it is 0.
  if (spec.width != 0) {
    properties.push_back({spec.tiffPrefix + ":ImageWidth", std::to_string(spec.width)});
    properties.push_back({spec.tiffPrefix + ":ImageLength", std::to_string(spec.height)});
    properties.push_back({spec.exifPrefix + ":PixelXDimension", std::to_string(spec.width)});
    properties.push_back({spec.exifPrefix + ":PixelYDimension", std::to_string(spec.height)});
  }
  // The two chosen prefixes are bound on the rdf:Description start tag, which stays open so
  // attributes can follow.
  std::string text =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\"\n"
      "    xmlns:" +
      spec.tiffPrefix +
      "=\"http://ns.adobe.com/tiff/1.0/\"\n"
      "    xmlns:" +
      spec.exifPrefix + "=\"http://ns.adobe.com/exif/1.0/\"";
  // In attribute form, each property is added to the still-open start tag before the '>' below
  // closes it.
  if (!spec.elements)
    for (const auto& [name, value] : properties) text += "\n    " + name + "=\"" + value + "\"";
  text += ">\n";
  // In element form, the properties become child elements of the description, one per line.
  if (spec.elements)
    for (const auto& [name, value] : properties) text += "   <" + name + ">" + value + "</" + name + ">\n";
  // `extra` goes in verbatim just before the description closes.
  text += spec.extra + "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n";
  // Blanks go before the trailer, so the payload size can be tuned without changing any property;
  // the default adds 2000 bytes.
  text += std::string(spec.padding, ' ') + "<?xpacket end=\"w\"?>";
  std::vector<uint8_t> out;
  // No length field is written: the signature, with its zero byte, is followed directly by the
  // packet text.
  appendText(out, kXmpSignature);
  appendText(out, text);
  return out;
}

std::vector<uint8_t> extendedXmpPart(const std::string& guid, const std::string& packet, size_t offset, size_t size) {
  std::vector<uint8_t> out;
  // The GUID text is appended as given, without padding or a length check.
  appendText(out, kExtendedSignature);
  appendText(out, guid);
  // The full packet length and this part's offset follow as big-endian 32-bit numbers; for
  // example, a 70000-byte packet at offset 65000 gives 00 01 11 70 then 00 00 FD E8.
  for (uint32_t value : {uint32_t(packet.size()), uint32_t(offset)})
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
  // substr shortens the last part at the packet's end, and an offset beyond the packet's length
  // throws std::out_of_range.
  appendText(out, packet.substr(offset, size));
  return out;
}

std::string xmpPacketOf(const std::vector<uint8_t>& jpeg) {
  for (const Segment& s : listSegments(jpeg)) {
    // Only APP1 segments at least as long as the signature are compared, so short APP1 segments
    // are skipped without a read past their end.
    if (s.marker != 0xE1 || s.data.size() < kXmpSignature.size()) continue;
    const std::string data(s.data.begin(), s.data.end());
    // The result is everything after the signature, including the padding and the trailer.
    if (data.compare(0, kXmpSignature.size(), kXmpSignature) == 0) return data.substr(kXmpSignature.size());
  }
  return {};
}

std::string xmpValue(const std::string& packet, const std::string& qualifiedName) {
  // The attribute form name="..." is tried first. A match counts only if a space, newline or tab
  // comes before it, so the name is not found inside a longer name, and a match at position 0 is
  // skipped.
  for (size_t at = packet.find(qualifiedName + "=\""); at != std::string::npos;
       at = packet.find(qualifiedName + "=\"", at + 1)) {
    if (at == 0 || (packet[at - 1] != ' ' && packet[at - 1] != '\n' && packet[at - 1] != '\t')) continue;
    // The value runs from after the opening quote up to the next quote, with no entity decoding.
    const size_t begin = at + qualifiedName.size() + 2;
    return packet.substr(begin, packet.find('"', begin) - begin);
  }
  // Otherwise the element form is tried: the raw text between the first opening tag and the first
  // closing tag, including any whitespace or nested markup.
  const std::string open = "<" + qualifiedName + ">", close = "</" + qualifiedName + ">";
  const size_t begin = packet.find(open), end = packet.find(close);
  // Returning "absent" keeps an empty value distinguishable from a missing one.
  if (begin == std::string::npos || end == std::string::npos) return "absent";
  return packet.substr(begin + open.size(), end - begin - open.size());
}

std::vector<uint8_t> iccProfile(const std::string& colourSpace) {
  std::vector<uint8_t> profile(132, 0); // a 128-byte header and an empty tag table (ICC.1 7.2, 7.3)
  // The profile size is a big-endian 32-bit number at offset 0, and 132 fits in its low byte.
  profile[3] = 132;
  // The colour-space string is copied byte for byte into the four-byte field at header offset 16,
  // so callers pass exactly four characters.
  std::copy(colourSpace.begin(), colourSpace.end(), profile.begin() + 16);
  const std::string pcs = "XYZ ", magic = "acsp";
  // This writes the profile connection space at offset 20 and the file signature at offset 36.
  std::copy(pcs.begin(), pcs.end(), profile.begin() + 20);
  std::copy(magic.begin(), magic.end(), profile.begin() + 36);
  std::vector<uint8_t> out;
  // The identifier with its zero byte comes first, then a 1-based sequence number and the segment
  // total, then the profile.
  appendText(out, std::string("ICC_PROFILE\0", 12));
  out.push_back(1); // segment 1
  out.push_back(1); // of 1
  out.insert(out.end(), profile.begin(), profile.end());
  return out;
}

std::string leadingMarkers(const std::vector<uint8_t>& jpeg) {
  std::string out;
  for (const Segment& s : listSegments(jpeg)) {
    // SOI is skipped, so the list starts with the first segment after it.
    if (s.marker == 0xD8) continue;
    // The list stops at the first frame header: C0 to CF, except C4 (DHT) and CC (DAC), which
    // share that range.
    if (s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xCC) break;
    char code[4];
    // Each code is written as two upper-case hex digits, for example 0xE1 as "E1", and codes are
    // separated by single spaces.
    std::snprintf(code, sizeof code, "%02X", s.marker);
    out += (out.empty() ? "" : " ") + std::string(code);
  }
  return out;
}

} // namespace testsupport
