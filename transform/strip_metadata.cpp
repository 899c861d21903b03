// SPDX-License-Identifier: MIT
// Leaving out every segment a picture does not need to be shown right: what
// stays is its colour (the ICC profile, JFIF's and Adobe's segments, whose
// transform flag tells how the samples are coded) and its orientation,
// alone in a minimal Exif segment (TIFF 6.0: IFD0 with the one tag 0x0112).
#include <cstring>

#include "transform/driver_support.h"
#include "transform/exif.h"
#include "transform/exif_structure.h"

namespace transform {

namespace {

constexpr int kApp1 = codec::kAPP0 + 1;   // Exif
constexpr int kApp14 = codec::kAPP0 + 14; // Adobe
constexpr char kJfifSignature[] = "JFIF"; // then a zero byte
constexpr char kAdobeSignature[] = "Adobe";
constexpr uint16_t kTypeShort = exif::kTypeShort;

bool startsWith(const codec::SavedMarker* m, const char* signature, size_t size) {
  return m->dataLength >= size && std::memcmp(m->data, signature, size) == 0;
}

// What the picture needs: colour, and the Exif segment that gives the orientation.
bool needed(const codec::SavedMarker* m) {
  return isIccMarker(m) || (m->marker == codec::kAPP0 && startsWith(m, kJfifSignature, sizeof kJfifSignature)) ||
         (m->marker == kApp14 && startsWith(m, kAdobeSignature, sizeof kAdobeSignature - 1));
}

bool isExif(const codec::SavedMarker* m) { return m->marker == kApp1 && isExifPayload(m->data, m->dataLength); }

// "Exif\0\0", a little-endian TIFF header and IFD0 with the orientation alone.
std::vector<uint8_t> minimalExif(int orientation) {
  std::vector<uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0, 0, 0, 0};
  payload.resize(exif::kHeaderSize + exif::kTiffHeaderSize + exif::kCountSize + exif::kEntrySize + exif::kLinkSize);
  exif::TiffWriter writer{payload, exif::kHeaderSize, false};
  const uint32_t ifd0 = exif::kTiffHeaderSize;
  writer.put32(4, ifd0);
  writer.put16(ifd0, 1);
  writer.put16(ifd0 + exif::kCountSize, exif::kTagOrientation);
  writer.put16(ifd0 + exif::kCountSize + 2, kTypeShort);
  writer.put32(ifd0 + exif::kCountSize + 4, 1);
  writer.put16(ifd0 + exif::kCountSize + exif::kValueField, uint32_t(orientation));
  return payload; // the next-IFD link stays 0
}

} // namespace

void stripMetadata(codec::DecompressSession* source, std::vector<uint8_t>* exifPayload, const WriteOptions* options) {
  int orientation = 0;
  for (const codec::SavedMarker* m = source->markerList; m != nullptr && orientation == 0; m = m->next)
    if (isExif(m)) orientation = readExif(m->data, m->dataLength).orientation;
  const bool turned = orientation >= int(exif::kMinOrientation) + 1 && orientation <= int(exif::kMaxOrientation);
  codec::SavedMarker* exifMarker = nullptr; // the first Exif segment, kept for the orientation
  bool iccKept = false, anyLeft = false;
  for (codec::SavedMarker** link = &source->markerList; *link != nullptr;) {
    codec::SavedMarker* m = *link;
    iccKept = iccKept || isIccMarker(m);
    anyLeft = anyLeft || !needed(m);
    if (turned && exifMarker == nullptr && isExif(m)) exifMarker = m;
    if (needed(m) || m == exifMarker)
      link = &m->next;
    else
      *link = m->next;
  }
  if (exifMarker != nullptr) {
    *exifPayload = minimalExif(orientation);
    exifMarker->data = exifPayload->data();
    exifMarker->dataLength = uint32_t(exifPayload->size());
  }
  std::string kept = iccKept ? "the ICC profile" : "";
  if (exifMarker != nullptr)
    kept += (kept.empty() ? "" : " and ") + std::string("the orientation ") + std::to_string(orientation) +
            " in an Exif segment of its own";
  if (!anyLeft) return;
  logNote(options, "left out the metadata (Exif, XMP, comments, previews and other segments)" +
                       (kept.empty() ? std::string() : "; kept " + kept) +
                       ": only what the picture needs to be shown right");
}

} // namespace transform
