// SPDX-License-Identifier: MIT
// Keeping the output's XMP packet in step with its Exif data: the pixel
// dimensions and the orientation that the packet records, and a note when an
// extended packet (which cannot be rewritten without its digest) says otherwise.
#include <string_view>

#include "transform/driver_support.h"
#include "transform/xmp.h"

namespace transform {

namespace {

constexpr int kApp1 = codec::kAPP0 + 1; // XMP segments
constexpr const char* kUpright = "1";   // tiff:Orientation of an image stored as it is shown

bool isXmpMarker(const codec::SavedMarker* m) { return m->marker == kApp1 && isXmpPayload(m->data, m->dataLength); }

bool isExtendedXmpMarker(const codec::SavedMarker* m) {
  return m->marker == kApp1 && isExtendedXmpPayload(m->data, m->dataLength);
}

// What the packet must say of the output.
std::vector<XmpChange> changesFor(const TransformRequest& request, bool upright) {
  const std::string width = std::to_string(request.resultWidth), height = std::to_string(request.resultHeight);
  std::vector<XmpChange> changes = {
      {kXmpImageWidth, width}, {kXmpImageLength, height}, {kXmpPixelXDimension, width}, {kXmpPixelYDimension, height}};
  if (upright) changes.push_back({kXmpOrientation, kUpright});
  return changes;
}

// Names the properties of the extended packet that are copied unchanged
// although the output differs.
void checkExtendedXmp(const DriverCall& call, const std::vector<XmpChange>& changes) {
  std::vector<std::string_view> parts;
  for (const codec::SavedMarker* m = call.base.markerList; m != nullptr; m = m->next)
    if (isExtendedXmpMarker(m)) parts.emplace_back(reinterpret_cast<const char*>(m->data), m->dataLength);
  if (parts.empty()) return;
  bool complete = false;
  const std::string packet = assembleExtendedXmp(parts, &complete);
  if (!complete) {
    logNote(call.options, "the extended XMP cannot be put together; copied unchanged");
    return;
  }
  for (const XmpChange& change : changes) {
    for (const XmpValue& value : findXmpProperty(packet, change.name).found) {
      if (value.text == change.value) continue;
      logNote(call.options, "the extended XMP says " + std::string(change.name.local) + " " + value.text +
                                " and is copied unchanged (the output's is " + change.value + ")");
    }
  }
}

} // namespace

void rewriteXmp(DriverCall& call, const TransformRequest& request, bool upright) {
  const std::vector<XmpChange> changes = changesFor(request, upright);
  checkExtendedXmp(call, changes);
  codec::SavedMarker* marker = call.base.markerList;
  while (marker != nullptr && !isXmpMarker(marker)) marker = marker->next;
  if (marker == nullptr) return;
  std::vector<std::string> notes;
  int replaced = 0;
  std::vector<uint8_t> payload = editXmpPayload(marker->data, marker->dataLength, changes, &replaced, notes);
  for (const std::string& text : notes) logNote(call.options, text);
  if (replaced == 0) return;
  call.xmpPayload = std::move(payload);
  marker->data = call.xmpPayload.data();
  marker->dataLength = static_cast<uint32_t>(call.xmpPayload.size());
}

} // namespace transform
