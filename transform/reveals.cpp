// SPDX-License-Identifier: MIT
// Reading what a file reveals from its saved segments: Exif (TIFF 6.0 IFDs,
// Exif 2.3 sections 4.6.5 and 4.6.6), MPF (CIPA DC-007 5.2.3), XMP and COM.
#include "transform/reveals.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "codec/decoder/decompress_session.h"
#include "transform/exif.h"
#include "transform/exif_structure.h"
#include "transform/xmp.h"

namespace transform {

namespace {

using exif::Entry;
using exif::Ifd;
using exif::TiffReader;

constexpr int kApp1 = codec::kAPP0 + 1;   // Exif and XMP
constexpr int kApp2 = codec::kAPP0 + 2;   // MPF
constexpr int kApp13 = codec::kAPP0 + 13; // Photoshop image resources
constexpr std::string_view kMpfSignature{"MPF\0", 4};
constexpr std::string_view kPhotoshopSignature{"Photoshop 3.0\0", 14};

constexpr uint16_t kTypeAscii = 2;    // TIFF field types
constexpr uint16_t kTypeRational = 5; // two LONGs: numerator, denominator

// Exif IFD tags (Exif 2.3 section 4.6.5).
constexpr uint16_t kTagOwnerName = 0xA430;  // CameraOwnerName
constexpr uint16_t kTagBodySerial = 0xA431; // BodySerialNumber
constexpr uint16_t kTagLensSerial = 0xA435; // LensSerialNumber

// GPS IFD tags (Exif 2.3 section 4.6.6).
constexpr uint16_t kTagLatitudeRef = 1;  // "N" or "S"
constexpr uint16_t kTagLatitude = 2;     // degrees, minutes, seconds
constexpr uint16_t kTagLongitudeRef = 3; // "E" or "W"
constexpr uint16_t kTagLongitude = 4;    // degrees, minutes, seconds
constexpr uint16_t kTagAltitudeRef = 5;  // 0 above sea level, 1 below
constexpr uint16_t kTagAltitude = 6;     // metres

// MPF index IFD (CIPA DC-007 5.2.3.3).
constexpr uint16_t kTagMpEntry = 0xB002;  // 16 bytes per image
constexpr uint32_t kMpEntrySize = 16;     // attribute, size, offset, two dependent images
constexpr uint32_t kMaxStringBytes = 256; // of a serial number or name shown

constexpr uint32_t kFrameProbe = 65536; // bytes read at an MPF image to find its frame header

bool startsWith(const codec::SavedMarker* m, std::string_view signature) {
  return m->dataLength >= signature.size() && std::memcmp(m->data, signature.data(), signature.size()) == 0;
}

// The bytes of an entry's values, when they lie within the data.
const uint8_t* valuesOf(const TiffReader& tiff, const Entry& entry, uint32_t bytes) {
  if (bytes <= exif::kInlineSize)
    return tiff.fits(entry.at + exif::kValueField, bytes) ? tiff.data + entry.at + exif::kValueField : nullptr;
  return tiff.fits(entry.value, bytes) ? tiff.data + entry.value : nullptr;
}

// An ASCII entry's text up to its first zero byte, blanks at its end cut; nothing when empty.
std::optional<std::string> asciiValue(const TiffReader& tiff, const Entry* entry) {
  if (entry == nullptr || entry->type != kTypeAscii) return std::nullopt;
  const uint32_t bytes = std::min(entry->count, kMaxStringBytes);
  const uint8_t* at = valuesOf(tiff, *entry, bytes);
  if (at == nullptr) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(at), bytes);
  text.resize(std::min(text.size(), text.find('\0')));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) return std::nullopt;
  return text;
}

// The RATIONAL values of an entry as doubles; empty when they are not there or a denominator is 0.
std::vector<double> rationals(const TiffReader& tiff, const Entry* entry, uint32_t count) {
  if (entry == nullptr || entry->type != kTypeRational || entry->count != count) return {};
  const uint8_t* at = valuesOf(tiff, *entry, count * 8);
  if (at == nullptr) return {};
  std::vector<double> values;
  const uint32_t base = uint32_t(at - tiff.data);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t denominator = tiff.get32(base + i * 8 + 4);
    if (denominator == 0) return {};
    values.push_back(double(tiff.get32(base + i * 8)) / denominator);
  }
  return values;
}

// Degrees from degrees, minutes and seconds, negative for `negative`'s reference letter.
std::optional<double> degrees(const TiffReader& tiff, const Ifd& gps, uint16_t refTag, uint16_t tag, char negative) {
  const std::vector<double> dms = rationals(tiff, gps.find(tag), 3);
  const std::optional<std::string> ref = asciiValue(tiff, gps.find(refTag));
  if (dms.empty() || !ref) return std::nullopt;
  const double value = dms[0] + dms[1] / 60 + dms[2] / 3600;
  return (*ref)[0] == negative ? -value : value;
}

std::optional<GpsPosition> readPosition(const TiffReader& tiff, const Ifd& gps) {
  const std::optional<double> latitude = degrees(tiff, gps, kTagLatitudeRef, kTagLatitude, 'S');
  const std::optional<double> longitude = degrees(tiff, gps, kTagLongitudeRef, kTagLongitude, 'W');
  if (!latitude || !longitude) return std::nullopt;
  GpsPosition position{*latitude, *longitude, std::nullopt};
  const std::vector<double> altitude = rationals(tiff, gps.find(kTagAltitude), 1);
  if (!altitude.empty()) {
    const Entry* ref = gps.find(kTagAltitudeRef);
    const bool below = ref != nullptr && ref->count == 1 && tiff.fits(ref->at + exif::kValueField, 1) &&
                       tiff.data[ref->at + exif::kValueField] == 1;
    position.altitude = below ? -altitude[0] : altitude[0];
  }
  return position;
}

// The GPS position and serial numbers of one Exif payload.
void readExifPayload(const codec::SavedMarker* m, Reveals& reveals) {
  ++reveals.exifSegments;
  const ExifInfo info = readExif(m->data, m->dataLength);
  if (info.thumbnailLength != 0)
    reveals.thumbnails.push_back({reveals.exifSegments, info.thumbnailLength, info.thumbnailWidth, info.thumbnailHeight,
                                  info.thumbnailOversized});
  if (m->dataLength <= exif::kHeaderSize) return;
  const TiffReader probe{m->data + exif::kHeaderSize, m->dataLength - exif::kHeaderSize, false};
  const exif::Structure s = exif::parseStructure(probe);
  if (!s.parsed) return;
  const TiffReader tiff{probe.data, probe.length, s.bigEndian};
  if (!reveals.bodySerial) reveals.bodySerial = asciiValue(tiff, s.exifIfd.find(kTagBodySerial));
  if (!reveals.lensSerial) reveals.lensSerial = asciiValue(tiff, s.exifIfd.find(kTagLensSerial));
  if (!reveals.ownerName) reveals.ownerName = asciiValue(tiff, s.exifIfd.find(kTagOwnerName));
  const Entry* link = s.ifd0.find(exif::kTagGpsIfd);
  if (link == nullptr) return;
  reveals.gpsPresent = true;
  std::vector<std::string> problems;
  const Ifd gps = exif::readIfd(tiff, link->value, "GPS IFD", problems);
  if (!reveals.gps && gps.offset != 0) reveals.gps = readPosition(tiff, gps);
}

// The further images of an MPF segment's index.
void readMpf(const codec::SavedMarker* m, Reveals& reveals) {
  reveals.mpfPresent = true;
  const uint32_t at = uint32_t(kMpfSignature.size());
  if (m->dataLength < at + exif::kTiffHeaderSize) return;
  const uint8_t* header = m->data + at;
  const bool bigEndian = header[0] == 'M';
  const TiffReader tiff{header, m->dataLength - at, bigEndian};
  std::vector<std::string> problems;
  const Ifd index = exif::readIfd(tiff, tiff.get32(4), "MP index IFD", problems);
  const Entry* entries = index.find(kTagMpEntry);
  if (entries == nullptr || entries->count % kMpEntrySize != 0 || !tiff.fits(entries->value, entries->count)) return;
  for (uint32_t e = entries->value; e < entries->value + entries->count; e += kMpEntrySize) {
    const uint32_t length = tiff.get32(e + 4), offset = tiff.get32(e + 8);
    if (offset != 0) reveals.mpfImages.push_back({length, offset, 0, 0}); // 0: the primary image itself
  }
}

// The standard or extended packet's place and preview properties.
void readXmpPacket(std::string_view packet, Reveals& reveals) {
  for (std::string& name : xmpLocationNames(packet))
    if (std::find(reveals.xmpLocation.begin(), reveals.xmpLocation.end(), name) == reveals.xmpLocation.end())
      reveals.xmpLocation.push_back(std::move(name));
  for (std::string& name : xmpPreviewNames(packet))
    if (std::find(reveals.xmpPreviews.begin(), reveals.xmpPreviews.end(), name) == reveals.xmpPreviews.end())
      reveals.xmpPreviews.push_back(std::move(name));
}

} // namespace

Reveals readReveals(const codec::SavedMarker* markers) {
  Reveals reveals;
  std::vector<std::string_view> extended;
  for (const codec::SavedMarker* m = markers; m != nullptr; m = m->next) {
    if (m->marker == codec::kCOM) {
      ++reveals.comments;
    } else if (m->marker == kApp1 && isExifPayload(m->data, m->dataLength)) {
      readExifPayload(m, reveals);
    } else if (m->marker == kApp1 && isXmpPayload(m->data, m->dataLength)) {
      reveals.xmpPresent = true;
      readXmpPacket(
          std::string_view(reinterpret_cast<const char*>(m->data) + kXmpHeaderSize, m->dataLength - kXmpHeaderSize),
          reveals);
    } else if (m->marker == kApp1 && isExtendedXmpPayload(m->data, m->dataLength)) {
      reveals.extendedXmp = true;
      extended.emplace_back(reinterpret_cast<const char*>(m->data), m->dataLength);
    } else if (m->marker == kApp2 && startsWith(m, kMpfSignature) && !reveals.mpfPresent) {
      readMpf(m, reveals);
    } else if (m->marker == kApp13 && startsWith(m, kPhotoshopSignature)) {
      reveals.photoshopResources = true;
    }
  }
  if (!extended.empty()) {
    bool complete = false;
    const std::string packet = assembleExtendedXmp(extended, &complete);
    if (complete) readXmpPacket(packet, reveals);
  }
  return reveals;
}

void readMpfImageSizes(int fd, uint64_t mpfHeader, std::vector<MpfImage>& images) {
  std::vector<uint8_t> probe;
  for (MpfImage& image : images) {
    probe.resize(std::min(image.length, kFrameProbe));
    const ssize_t got = pread(fd, probe.data(), probe.size(), off_t(mpfHeader + image.offset));
    if (got < 4 || probe[0] != 0xFF || probe[1] != 0xD8) continue;
    exif::frameSize(probe.data(), uint32_t(got), &image.width, &image.height);
  }
}

} // namespace transform
