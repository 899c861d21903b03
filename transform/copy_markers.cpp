// SPDX-License-Identifier: MIT
// Carrying COM and APPn segments of the source over to the output.
#include <cstring>

#include "transform/marker_copy.h"

namespace transform {

namespace {

constexpr uint32_t kMaxSavedLength = 0xFFFF;                          // save whole segments
constexpr int kAppMarkerCount = 16;                                   // APP0..APP15
constexpr uint8_t kJfifSignature[] = {0x4A, 0x46, 0x49, 0x46, 0};     // "JFIF" and a zero byte
constexpr uint8_t kAdobeSignature[] = {0x41, 0x64, 0x6F, 0x62, 0x65}; // "Adobe"

bool startsWith(const codec::SavedMarker* marker, const uint8_t* signature, uint32_t size) {
  return marker->dataLength >= size && std::memcmp(marker->data, signature, size) == 0;
}

} // namespace

void copyMarkersSetup(codec::DecompressSession* source, MarkerCopyMode mode) {
  if (mode != MarkerCopyMode::CopyNone) codec::saveMarkers(source, codec::kCOM, kMaxSavedLength);
  if (mode == MarkerCopyMode::CopyAll) {
    for (int n = 0; n < kAppMarkerCount; n++) codec::saveMarkers(source, codec::kAPP0 + n, kMaxSavedLength);
  }
}

void copyMarkersExecute(codec::DecompressSession* source, codec::CompressSession* destination) {
  for (const codec::SavedMarker* marker = source->markerList; marker != nullptr; marker = marker->next) {
    // The encoder has written its own JFIF or Adobe marker already.
    if (destination->writeJfifHeader && marker->marker == codec::kAPP0 &&
        startsWith(marker, kJfifSignature, sizeof(kJfifSignature)))
      continue;
    if (destination->writeAdobeMarker && marker->marker == codec::kAPP14 &&
        startsWith(marker, kAdobeSignature, sizeof(kAdobeSignature)))
      continue;
    codec::writeMarker(destination, marker->marker, marker->data, marker->dataLength);
  }
}

} // namespace transform
