// SPDX-License-Identifier: MIT
// Reading an Exif payload: the orientation and the thumbnail with its size.
#include "transform/exif.h"

#include <algorithm>
#include <cstring>

#include "codec/decoder/decompress_session.h"
#include "transform/exif_structure.h"

namespace transform {

namespace {

constexpr uint8_t kExifHeader[exif::kHeaderSize] = {'E', 'x', 'i', 'f', 0, 0};
constexpr int kApp1 = codec::kAPP0 + 1; // marker of Exif segments
constexpr uint8_t kMarkerStart = 0xFF;
constexpr uint8_t kSos = 0xDA;
constexpr uint32_t kFrameHeaderSize = 7; // length, precision, height, width (T.81 B.2.2)

// SOF0..SOF15 except DHT, JPG and DAC (T.81 Table B.1).
bool isFrameMarker(int marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers without a length (T.81 B.1.1.3): TEM, RSTm, SOI, EOI.
bool isStandalone(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9); }

} // namespace

namespace exif {

bool frameSize(const uint8_t* jpeg, uint32_t length, uint32_t* width, uint32_t* height) {
  uint32_t at = 2; // after SOI
  while (at + 2 <= length) {
    if (jpeg[at] != kMarkerStart) return false;
    const int marker = jpeg[at + 1];
    if (marker == kMarkerStart) { // fill byte
      at++;
      continue;
    }
    at += 2;
    if (isStandalone(marker)) continue;
    if (marker == kSos || at + 2 > length) return false;
    const uint32_t segment = jpeg[at] << 8 | jpeg[at + 1];
    if (isFrameMarker(marker)) {
      if (segment < kFrameHeaderSize || at + kFrameHeaderSize > length) return false;
      *height = jpeg[at + 3] << 8 | jpeg[at + 4];
      *width = jpeg[at + 5] << 8 | jpeg[at + 6];
      return true;
    }
    at += segment;
  }
  return false;
}

} // namespace exif

namespace {

// The most 8x8 blocks `bytes` of Huffman-coded data can hold: every block
// takes at least a DC code and an end-of-block code of one bit each (T.81
// F.1.2). A thumbnail (baseline, Exif 2.3 section 4.5.8) declaring more is
// a lie that would make a decoder allocate the declared image.
constexpr uint64_t kMinBitsPerBlock = 2;
constexpr uint32_t kBlockSide = 8;
uint64_t codableBlocks(uint32_t bytes) { return uint64_t(bytes) * 8 / kMinBitsPerBlock; }

// The luminance blocks of a width x height image.
uint64_t lumaBlocks(uint32_t width, uint32_t height) {
  return uint64_t((width + kBlockSide - 1) / kBlockSide) * ((height + kBlockSide - 1) / kBlockSide);
}

} // namespace

bool isExifPayload(const uint8_t* payload, size_t length) {
  return length >= exif::kHeaderSize && std::memcmp(payload, kExifHeader, exif::kHeaderSize) == 0;
}

ExifInfo readExif(const uint8_t* payload, size_t length) {
  ExifInfo info;
  info.present = isExifPayload(payload, length);
  if (!info.present) return info;
  if (length - exif::kHeaderSize > UINT32_MAX) {
    info.problems.push_back("the Exif data is larger than a TIFF structure can be");
    return info;
  }
  const exif::TiffReader tiff{payload + exif::kHeaderSize, static_cast<uint32_t>(length - exif::kHeaderSize), false};
  exif::Structure s = exif::parseStructure(tiff);
  info.parsed = s.parsed;
  info.bigEndian = s.bigEndian;
  info.problems = std::move(s.problems);
  if (!s.parsed) return info;

  if (const exif::Entry* entry = s.ifd0.find(exif::kTagOrientation)) {
    info.orientationTagged = true;
    const exif::TiffReader ordered{tiff.data, tiff.length, s.bigEndian};
    uint32_t value = 0;
    if (!exif::readNumber(ordered, *entry, &value)) {
      info.problems.push_back(exif::notANumber("the orientation tag", *entry));
    } else {
      info.orientation = static_cast<int>(std::min<uint32_t>(value, INT32_MAX));
      if (value < exif::kMinOrientation || value > exif::kMaxOrientation)
        info.problems.push_back("orientation " + std::to_string(value) + " is outside 1..8");
    }
  }
  if (s.thumbnailOffset != 0 && s.thumbnailIsJpeg) {
    info.thumbnailOffset = s.thumbnailOffset + exif::kHeaderSize;
    info.thumbnailLength = s.thumbnailLength;
    if (!exif::frameSize(tiff.data + s.thumbnailOffset, s.thumbnailLength, &info.thumbnailWidth, &info.thumbnailHeight))
      info.problems.push_back("the thumbnail has no readable frame header");
    else if (codableBlocks(s.thumbnailLength) < lumaBlocks(info.thumbnailWidth, info.thumbnailHeight)) {
      info.thumbnailOversized = true;
      info.problems.push_back("the thumbnail declares " + std::to_string(info.thumbnailWidth) + "x" +
                              std::to_string(info.thumbnailHeight) + " pixels, more than its " +
                              std::to_string(s.thumbnailLength) + " bytes can hold: it is not decoded");
    }
  }
  return info;
}

int countExifSegments(const codec::SavedMarker* markers) {
  int count = 0;
  for (const codec::SavedMarker* m = markers; m != nullptr; m = m->next)
    count += m->marker == kApp1 && isExifPayload(m->data, m->dataLength);
  return count;
}

std::string extraExifSegmentsNote(int segmentCount) {
  return "the file has " + std::to_string(segmentCount) +
         " Exif segments; only the first was updated to the output's size and orientation";
}

} // namespace transform
