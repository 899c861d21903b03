// SPDX-License-Identifier: MIT
// Leaving the source's previews out of an output whose pixels they would
// betray (a redacted one): the MPF index of further images (CIPA DC-007),
// the extended XMP packet (where cameras keep depth maps and second
// pictures), Photoshop's image resources with their thumbnail, and the
// preview images of the standard XMP packet. The Exif thumbnail is made
// anew from the output elsewhere.
#include <cstring>
#include <string_view>

#include "transform/driver_support.h"
#include "transform/xmp.h"

namespace transform {

namespace {

constexpr int kApp1 = codec::kAPP0 + 1;   // Exif and XMP
constexpr int kApp2 = codec::kAPP0 + 2;   // MPF (and ICC profiles, kept)
constexpr int kApp13 = codec::kAPP0 + 13; // Photoshop image resources
constexpr std::string_view kMpfSignature{"MPF\0", 4};
constexpr std::string_view kPhotoshopSignature{"Photoshop 3.0\0", 14};

// XMP properties whose values are whole pictures (base64).
constexpr std::string_view kXmpImageNamespace = "http://ns.adobe.com/xap/1.0/g/img/"; // xmpGImg (xmp:Thumbnails)
constexpr std::string_view kGImageNamespace = "http://ns.google.com/photos/1.0/image/";
constexpr std::string_view kGDepthNamespace = "http://ns.google.com/photos/1.0/depthmap/";
constexpr XmpName kXmpPreviewImages[] = {
    {kXmpImageNamespace, "image"}, // xmp:Thumbnails/rdf:Alt/rdf:li/xmpGImg:image
    {kGImageNamespace, "Data"},    // GImage:Data, a second picture
    {kGDepthNamespace, "Data"},    // GDepth:Data, a depth map
    {kGDepthNamespace, "Confidence"},
};

bool startsWith(const codec::SavedMarker* m, std::string_view signature) {
  return m->dataLength >= signature.size() && std::memcmp(m->data, signature.data(), signature.size()) == 0;
}

bool isMpf(const codec::SavedMarker* m) { return m->marker == kApp2 && startsWith(m, kMpfSignature); }

bool isExtendedXmp(const codec::SavedMarker* m) {
  return m->marker == kApp1 && isExtendedXmpPayload(m->data, m->dataLength);
}

bool isPhotoshop(const codec::SavedMarker* m) { return m->marker == kApp13 && startsWith(m, kPhotoshopSignature); }

// Leaves out the segments `which` picks, with one note naming them when there were any.
void leaveOut(DriverCall& call, bool (*which)(const codec::SavedMarker*), const std::string& what) {
  size_t bytes = 0;
  for (const codec::SavedMarker* m = call.base.markerList; m != nullptr; m = m->next)
    if (which(m)) bytes += m->dataLength;
  if (bytes == 0) return;
  forgetMarkers(&call.base, which);
  logNote(call.options,
          "left out " + what + " (" + std::to_string(bytes) + " bytes): it shows the picture before redaction");
}

// Whether a packet still holds a preview picture (a value that is not empty, or one it cannot tell).
bool holdsPreview(std::string_view packet) {
  for (const XmpName& name : kXmpPreviewImages) {
    const XmpFind find = findXmpProperty(packet, name);
    if (!find.readable || find.complex != 0) return true;
    for (const XmpValue& value : find.found)
      if (!value.text.empty()) return true;
  }
  return false;
}

bool isXmp(const codec::SavedMarker* m) { return m->marker == kApp1 && isXmpPayload(m->data, m->dataLength); }

// The standard packet with its preview pictures emptied; the whole packet
// left out when they cannot be emptied.
void emptyXmpPreviews(DriverCall& call) {
  codec::SavedMarker* marker = call.base.markerList;
  while (marker != nullptr && !isXmp(marker)) marker = marker->next;
  if (marker == nullptr) return;
  const std::string_view packet(reinterpret_cast<const char*>(marker->data) + kXmpHeaderSize,
                                marker->dataLength - kXmpHeaderSize);
  if (!holdsPreview(packet)) return;
  std::vector<XmpChange> changes;
  for (const XmpName& name : kXmpPreviewImages) changes.push_back({name, ""});
  std::vector<std::string> notes;
  int replaced = 0;
  std::vector<uint8_t> payload = editXmpPayload(marker->data, marker->dataLength, changes, &replaced, notes);
  const std::string_view edited(reinterpret_cast<const char*>(payload.data()) + kXmpHeaderSize,
                                payload.size() - kXmpHeaderSize);
  if (replaced == 0 || holdsPreview(edited)) {
    leaveOut(call, isXmp, "the XMP packet, whose preview pictures could not be taken out alone");
    return;
  }
  call.xmpPayload = std::move(payload);
  marker->data = call.xmpPayload.data();
  marker->dataLength = static_cast<uint32_t>(call.xmpPayload.size());
  logNote(call.options, "emptied the preview pictures of the XMP packet: they show the picture before redaction");
}

} // namespace

void removePreviews(DriverCall& call) {
  leaveOut(call, isMpf, "the MPF segment and the further images it indexes");
  leaveOut(call, isExtendedXmp, "the extended XMP packet");
  leaveOut(call, isPhotoshop, "the Photoshop image resources (they hold a thumbnail)");
  emptyXmpPreviews(call);
}

} // namespace transform
