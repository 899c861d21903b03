// SPDX-License-Identifier: MIT
// The XMP packet of a JPEG file (XMP Specification Part 3, 1.1.3: an APP1
// segment whose payload starts with "http://ns.adobe.com/xap/1.0/\0"):
// reading and rewriting its simple properties, written in either of RDF's
// forms (an attribute of a description, or an element holding text), with
// namespace prefixes resolved as XML scopes them; and the extended packet
// that larger files spread over further segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace transform {

// A property's name: its namespace and its local name.
struct XmpName {
  std::string_view space; // namespace URI
  std::string_view local; // local name
};

constexpr std::string_view kXmpTiffNamespace = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view kXmpExifNamespace = "http://ns.adobe.com/exif/1.0/";
constexpr XmpName kXmpOrientation{kXmpTiffNamespace, "Orientation"};         // tiff:Orientation
constexpr XmpName kXmpImageWidth{kXmpTiffNamespace, "ImageWidth"};           // tiff:ImageWidth
constexpr XmpName kXmpImageLength{kXmpTiffNamespace, "ImageLength"};         // tiff:ImageLength
constexpr XmpName kXmpPixelXDimension{kXmpExifNamespace, "PixelXDimension"}; // exif:PixelXDimension
constexpr XmpName kXmpPixelYDimension{kXmpExifNamespace, "PixelYDimension"}; // exif:PixelYDimension

// Bytes of the standard packet's signature ("http://ns.adobe.com/xap/1.0/" and a zero byte).
constexpr size_t kXmpHeaderSize = 29;
// The largest packet one APP1 segment holds after the signature.
constexpr size_t kMaxXmpPacket = 65533 - kXmpHeaderSize;

// Whether an APP1 payload carries the standard packet, or a part of the extended one.
bool isXmpPayload(const uint8_t* payload, size_t length);
bool isExtendedXmpPayload(const uint8_t* payload, size_t length);

// One value of a property found in a packet.
struct XmpValue {
  size_t begin = 0; // the value's text in the packet (as written: escaped, surrounding blanks excluded)
  size_t end = 0;   // one past it
  std::string text; // the value with its character references resolved
};

// What a packet holds of one property.
struct XmpFind {
  bool readable = false;       // the packet could be read as XML
  std::string problem;         // why not, when it could not
  std::vector<XmpValue> found; // each simple value of the property, in text order
  int complex = 0;             // occurrences that hold structure rather than text (left alone)
};

// Every occurrence of `name` in `packet`.
XmpFind findXmpProperty(std::string_view packet, const XmpName& name);

// A new value for a property.
struct XmpChange {
  XmpName name;      // the property
  std::string value; // its new text (escaped when written)
};

// The packet with every simple value of the changed properties replaced;
// absent properties stay absent. The packet keeps its length while the
// padding before its "<?xpacket end" trailer can take the difference (XMP
// Part 1, 7.3.2); otherwise it grows or shrinks. Counts replaced values in
// `*replaced`; `notes` receive what could not be done, and the packet comes
// back unchanged when it cannot be read.
std::string rewriteXmpPacket(std::string_view packet, const std::vector<XmpChange>& changes, int* replaced,
                             std::vector<std::string>& notes);

// The same on an APP1 payload (signature, then packet); a packet that would
// no longer fit one segment is left as it was, with a note.
std::vector<uint8_t> editXmpPayload(const uint8_t* payload, size_t length, const std::vector<XmpChange>& changes,
                                    int* replaced, std::vector<std::string>& notes);

// The extended packet (XMP Part 3, 1.1.3.1) put together from the payloads
// of its segments, in any order; empty with `complete` false when parts are
// missing, overlap or disagree. Parts of another GUID than the first are ignored.
std::string assembleExtendedXmp(const std::vector<std::string_view>& payloads, bool* complete);

} // namespace transform
