// SPDX-License-Identifier: MIT
// Leaving out where a picture was taken: the Exif GPS IFD (Exif 2.3
// section 4.6.6) and the XMP properties that name a place, from the
// exif namespace's GPS values (XMP Specification Part 2, 3.2.4) to
// Photoshop's and IPTC's city, country and locations.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "transform/driver_support.h"
#include "transform/exif.h"
#include "transform/exif_structure.h"
#include "transform/reveals.h"
#include "transform/xmp.h"

namespace transform {

namespace {

using exif::Entry;
using exif::Ifd;

constexpr int kApp1 = codec::kAPP0 + 1; // Exif and XMP

constexpr std::string_view kPhotoshopNamespace = "http://ns.adobe.com/photoshop/1.0/";
constexpr std::string_view kIptcCoreNamespace = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
constexpr std::string_view kIptcExtNamespace = "http://iptc.org/std/Iptc4xmpExt/2008-02-29/";

// The XMP properties that tell where: what --strip-location empties.
constexpr XmpName kXmpLocation[] = {
    {kXmpExifNamespace, "GPSLatitude"},
    {kXmpExifNamespace, "GPSLongitude"},
    {kXmpExifNamespace, "GPSAltitude"},
    {kXmpExifNamespace, "GPSAltitudeRef"},
    {kXmpExifNamespace, "GPSTimeStamp"},
    {kXmpExifNamespace, "GPSDestLatitude"},
    {kXmpExifNamespace, "GPSDestLongitude"},
    {kXmpExifNamespace, "GPSDestBearing"},
    {kXmpExifNamespace, "GPSDestDistance"},
    {kXmpExifNamespace, "GPSAreaInformation"},
    {kXmpExifNamespace, "GPSProcessingMethod"},
    {kXmpExifNamespace, "GPSImgDirection"},
    {kXmpExifNamespace, "GPSTrack"},
    {kXmpExifNamespace, "GPSSpeed"},
    {kXmpExifNamespace, "GPSMapDatum"},
    {kXmpExifNamespace, "GPSSatellites"},
    {kXmpExifNamespace, "GPSHPositioningError"},
    {kPhotoshopNamespace, "City"},
    {kPhotoshopNamespace, "State"},
    {kPhotoshopNamespace, "Country"},
    {kIptcCoreNamespace, "Location"},
    {kIptcCoreNamespace, "CountryCode"},
    {kIptcExtNamespace, "LocationCreated"},
    {kIptcExtNamespace, "LocationShown"},
};

// Zeroes `size` bytes at TIFF offset `at` of the payload, where they lie within it.
void clear(std::vector<uint8_t>& payload, uint64_t at, uint64_t size) {
  const uint64_t begin = exif::kHeaderSize + at;
  if (begin >= payload.size()) return;
  const uint64_t end = std::min<uint64_t>(begin + size, payload.size());
  std::fill(payload.begin() + std::ptrdiff_t(begin), payload.begin() + std::ptrdiff_t(end), uint8_t(0));
}

// What became of the location in an Exif payload.
enum class GpsOutcome {
  None,       // it has no GPS IFD
  Removed,    // the GPS IFD is gone: its link taken out of IFD0, its entries and values zeroed
  Unreadable, // it cannot be taken out alone: the whole segment must go
};

// Takes the GPS IFD out of the payload in place.
GpsOutcome removeGps(std::vector<uint8_t>& payload) {
  if (!isExifPayload(payload.data(), payload.size()) || payload.size() > kMaxExifPayload) return GpsOutcome::Unreadable;
  const exif::TiffReader probe{payload.data() + exif::kHeaderSize, uint32_t(payload.size() - exif::kHeaderSize), false};
  const exif::Structure s = exif::parseStructure(probe);
  if (!s.parsed) return GpsOutcome::Unreadable;
  const Entry* link = s.ifd0.find(exif::kTagGpsIfd);
  if (link == nullptr) return GpsOutcome::None;
  const exif::TiffReader tiff{probe.data, probe.length, s.bigEndian};
  const uint32_t entryCount = tiff.get16(s.ifd0.offset);
  if (s.ifd0.linkAt == 0 || s.ifd0.entries.size() != entryCount) return GpsOutcome::Unreadable;
  std::vector<std::string> problems;
  const Ifd gps = exif::readIfd(tiff, link->value, "GPS IFD", problems);
  if (gps.offset != 0) {
    for (const Entry& entry : gps.entries)
      if (exif::valueBytes(entry) > exif::kInlineSize) clear(payload, entry.value, exif::valueBytes(entry));
    clear(payload, gps.offset, exif::kCountSize + uint64_t(gps.entries.size()) * exif::kEntrySize + exif::kLinkSize);
  }
  // IFD0 without the link: the entries after it and the next-IFD link move up one entry.
  uint8_t* base = payload.data() + exif::kHeaderSize;
  const uint32_t end = s.ifd0.linkAt + exif::kLinkSize;
  std::memmove(base + link->at, base + link->at + exif::kEntrySize, end - link->at - exif::kEntrySize);
  std::memset(base + end - exif::kEntrySize, 0, exif::kEntrySize);
  exif::TiffWriter writer{payload, exif::kHeaderSize, s.bigEndian};
  writer.put16(s.ifd0.offset, entryCount - 1);
  return GpsOutcome::Removed;
}

bool isExif(const codec::SavedMarker* m) { return m->marker == kApp1 && isExifPayload(m->data, m->dataLength); }
bool isXmp(const codec::SavedMarker* m) { return m->marker == kApp1 && isXmpPayload(m->data, m->dataLength); }
bool isExtendedXmp(const codec::SavedMarker* m) {
  return m->marker == kApp1 && isExtendedXmpPayload(m->data, m->dataLength);
}

// The local names of the location properties a packet holds with a value;
// whether one of them holds structure, and whether the packet could be read.
std::vector<std::string> locationNames(std::string_view packet, bool* complex, bool* readable) {
  std::vector<std::string> names;
  *complex = false;
  *readable = true;
  for (const XmpName& name : kXmpLocation) {
    const XmpFind find = findXmpProperty(packet, name);
    *readable = *readable && find.readable;
    *complex = *complex || find.complex != 0;
    if (find.complex != 0 ||
        std::any_of(find.found.begin(), find.found.end(), [](const XmpValue& value) { return !value.text.empty(); }))
      names.emplace_back(name.local);
  }
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Every Exif segment without its GPS IFD (a segment left out when that
// cannot be done alone); the first one's payload in `exifPayload`, the
// others' in `laterPayloads`.
void stripExifLocation(codec::DecompressSession* source, std::vector<uint8_t>* exifPayload,
                       std::list<std::vector<uint8_t>>* laterPayloads, const WriteOptions* options) {
  int number = 0;
  for (codec::SavedMarker** link = &source->markerList; *link != nullptr;) {
    codec::SavedMarker* marker = *link;
    if (!isExif(marker)) {
      link = &marker->next;
      continue;
    }
    const std::string which = ++number == 1 ? "the Exif data" : "Exif segment " + std::to_string(number);
    std::vector<uint8_t> payload(marker->data, marker->data + marker->dataLength);
    switch (removeGps(payload)) {
      case GpsOutcome::None: break;
      case GpsOutcome::Unreadable:
        *link = marker->next;
        logNote(options, "left out " + which + ": it cannot be read well enough to take out its GPS position alone");
        continue;
      case GpsOutcome::Removed: {
        std::vector<uint8_t>& kept = number == 1 ? *exifPayload : laterPayloads->emplace_back();
        kept = std::move(payload);
        marker->data = kept.data();
        marker->dataLength = uint32_t(kept.size());
        logNote(options, number == 1 ? "removed the GPS position (the Exif GPS IFD)"
                                     : "removed the GPS position of Exif segment " + std::to_string(number));
        break;
      }
    }
    link = &marker->next;
  }
}

// The XMP packet with its location properties emptied (left out when they
// cannot be), and the extended packet left out when it names a place.
void stripXmpLocation(codec::DecompressSession* source, std::vector<uint8_t>* xmpPayload, const WriteOptions* options) {
  std::vector<std::string_view> parts;
  for (const codec::SavedMarker* m = source->markerList; m != nullptr; m = m->next)
    if (isExtendedXmp(m)) parts.emplace_back(reinterpret_cast<const char*>(m->data), m->dataLength);
  if (!parts.empty()) {
    bool whole = false, complex = false, readable = false;
    const std::string extended = assembleExtendedXmp(parts, &whole);
    const bool named = whole && !locationNames(extended, &complex, &readable).empty();
    if (!whole || !readable || named) {
      forgetMarkers(source, isExtendedXmp);
      logNote(options, "left out the extended XMP packet: it may tell where the picture was taken");
    }
  }
  codec::SavedMarker* marker = source->markerList;
  while (marker != nullptr && !isXmp(marker)) marker = marker->next;
  if (marker == nullptr) return;
  const std::string_view packet(reinterpret_cast<const char*>(marker->data) + kXmpHeaderSize,
                                marker->dataLength - kXmpHeaderSize);
  bool complex = false, readable = true;
  const std::vector<std::string> names = locationNames(packet, &complex, &readable);
  if (names.empty() && readable) return;
  if (complex || !readable) {
    forgetMarkers(source, isXmp);
    logNote(options, "left out the XMP packet: its location (" + joined(names) + ") cannot be taken out alone");
    return;
  }
  std::vector<XmpChange> changes;
  for (const XmpName& name : kXmpLocation) changes.push_back({name, ""});
  std::vector<std::string> notes;
  int replaced = 0;
  *xmpPayload = editXmpPayload(marker->data, marker->dataLength, changes, &replaced, notes);
  marker->data = xmpPayload->data();
  marker->dataLength = uint32_t(xmpPayload->size());
  logNote(options, "emptied the XMP location properties: " + joined(names));
}

} // namespace

std::vector<std::string> xmpLocationNames(std::string_view packet) {
  bool complex = false, readable = true;
  return locationNames(packet, &complex, &readable);
}

void stripLocation(codec::DecompressSession* source, std::vector<uint8_t>* exifPayload,
                   std::list<std::vector<uint8_t>>* laterPayloads, std::vector<uint8_t>* xmpPayload,
                   const WriteOptions* options) {
  stripExifLocation(source, exifPayload, laterPayloads, options);
  stripXmpLocation(source, xmpPayload, options);
}

} // namespace transform
