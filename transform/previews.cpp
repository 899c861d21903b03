// SPDX-License-Identifier: MIT
// Leaving the source's previews out of an output they no longer show (a
// redacted, cropped, turned, grey or dropped-on one): the MPF index of
// further images (CIPA DC-007), the extended XMP packet (where cameras keep
// depth maps and second pictures), the preview images of the standard XMP
// packet, and — where they would show what the output left out —
// Photoshop's image resources with their thumbnail. The Exif thumbnail is
// turned with the image or made anew from the output elsewhere.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "transform/driver_support.h"
#include "transform/exif.h"
#include "transform/reveals.h"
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
struct PreviewProperty {
  XmpName name;           // the property
  std::string_view shown; // its usual qualified name, for messages
};
constexpr PreviewProperty kXmpPreviewImages[] = {
    {{kXmpImageNamespace, "image"}, "xmpGImg:image"}, // xmp:Thumbnails/rdf:Alt/rdf:li/xmpGImg:image
    {{kGImageNamespace, "Data"}, "GImage:Data"},      // a second picture
    {{kGDepthNamespace, "Data"}, "GDepth:Data"},      // a depth map
    {{kGDepthNamespace, "Confidence"}, "GDepth:Confidence"},
};

// Whether a property still holds a preview picture (a value that is not empty, or one it cannot tell).
bool holdsPicture(std::string_view packet, const XmpName& name) {
  const XmpFind find = findXmpProperty(packet, name);
  if (!find.readable || find.complex != 0) return true;
  return std::any_of(find.found.begin(), find.found.end(), [](const XmpValue& value) { return !value.text.empty(); });
}

bool startsWith(const codec::SavedMarker* m, std::string_view signature) {
  return m->dataLength >= signature.size() && std::memcmp(m->data, signature.data(), signature.size()) == 0;
}

bool isMpf(const codec::SavedMarker* m) { return m->marker == kApp2 && startsWith(m, kMpfSignature); }

bool isExtendedXmp(const codec::SavedMarker* m) {
  return m->marker == kApp1 && isExtendedXmpPayload(m->data, m->dataLength);
}

bool isPhotoshop(const codec::SavedMarker* m) { return m->marker == kApp13 && startsWith(m, kPhotoshopSignature); }

// Why the previews go, ending each note.
const char* reason(PreviewCause cause) {
  switch (cause) {
    case PreviewCause::Redacted: return "it shows the picture before redaction";
    case PreviewCause::Cropped: return "it shows the whole picture, not the part kept";
    case PreviewCause::Changed: return "it shows the picture as it was before";
  }
  return "";
}

// Leaves out the segments `which` picks, with one note naming them when there were any.
void leaveOut(DriverCall& call, bool (*which)(const codec::SavedMarker*), const std::string& what, PreviewCause cause) {
  size_t bytes = 0;
  for (const codec::SavedMarker* m = call.base.markerList; m != nullptr; m = m->next)
    if (which(m)) bytes += m->dataLength;
  if (bytes == 0) return;
  forgetMarkers(&call.base, which);
  logNote(call.options, "left out " + what + " (" + std::to_string(bytes) + " bytes): " + reason(cause));
}

// Whether a packet still holds a preview picture (a value that is not empty, or one it cannot tell).
bool holdsPreview(std::string_view packet) {
  return std::any_of(std::begin(kXmpPreviewImages), std::end(kXmpPreviewImages),
                     [packet](const PreviewProperty& p) { return holdsPicture(packet, p.name); });
}

bool isXmp(const codec::SavedMarker* m) { return m->marker == kApp1 && isXmpPayload(m->data, m->dataLength); }

// The standard packet with its preview pictures emptied; the whole packet
// left out when they cannot be emptied.
void emptyXmpPreviews(DriverCall& call, PreviewCause cause) {
  codec::SavedMarker* marker = call.base.markerList;
  while (marker != nullptr && !isXmp(marker)) marker = marker->next;
  if (marker == nullptr) return;
  const std::string_view packet(reinterpret_cast<const char*>(marker->data) + kXmpHeaderSize,
                                marker->dataLength - kXmpHeaderSize);
  if (!holdsPreview(packet)) return;
  std::vector<XmpChange> changes;
  for (const PreviewProperty& property : kXmpPreviewImages) changes.push_back({property.name, ""});
  std::vector<std::string> notes;
  int replaced = 0;
  std::vector<uint8_t> payload = editXmpPayload(marker->data, marker->dataLength, changes, &replaced, notes);
  const std::string_view edited(reinterpret_cast<const char*>(payload.data()) + kXmpHeaderSize,
                                payload.size() - kXmpHeaderSize);
  if (replaced == 0 || holdsPreview(edited)) {
    leaveOut(call, isXmp, "the XMP packet, whose preview pictures could not be taken out alone", cause);
    return;
  }
  call.xmpPayload = std::move(payload);
  marker->data = call.xmpPayload.data();
  marker->dataLength = static_cast<uint32_t>(call.xmpPayload.size());
  std::string why = reason(cause);
  why.replace(0, std::strlen("it shows"), "they show");
  logNote(call.options, "emptied the preview pictures of the XMP packet: " + why);
}

bool isExif(const codec::SavedMarker* m) { return m->marker == kApp1 && isExifPayload(m->data, m->dataLength); }

// The Exif segments whose thumbnails the output's own does not replace:
// those after the first lose their thumbnail; one that cannot be read is
// left out (after a redaction the first too: its thumbnail cannot be made again).
void cleanExifThumbnails(DriverCall& call, PreviewCause cause) {
  int number = 0;
  for (codec::SavedMarker** link = &call.base.markerList; *link != nullptr;) {
    codec::SavedMarker* marker = *link;
    if (!isExif(marker)) {
      link = &marker->next;
      continue;
    }
    const std::string which = ++number == 1 ? "the first Exif segment" : "Exif segment " + std::to_string(number);
    const ExifInfo info = readExif(marker->data, marker->dataLength);
    if (!info.parsed && (number > 1 || cause == PreviewCause::Redacted)) {
      *link = marker->next;
      logNote(call.options, "left out " + which + ": it cannot be read, and may hold a thumbnail that " +
                                std::string(reason(cause)).substr(std::strlen("it ")));
      continue;
    }
    link = &marker->next;
    if (number == 1 || info.thumbnailLength == 0) continue;
    ExifEdit edit;
    edit.thumbnail = ExifEdit::Remove;
    std::vector<std::string> notes;
    std::vector<uint8_t>& payload =
        call.laterExifPayloads.emplace_back(editExif(marker->data, marker->dataLength, edit, notes));
    marker->data = payload.data();
    marker->dataLength = uint32_t(payload.size());
    logNote(call.options, "left out the thumbnail of " + which + ": " + reason(cause));
  }
}

} // namespace

std::vector<std::string> xmpPreviewNames(std::string_view packet) {
  std::vector<std::string> names;
  for (const PreviewProperty& property : kXmpPreviewImages)
    if (holdsPicture(packet, property.name)) names.emplace_back(property.shown);
  return names;
}

void removePreviews(DriverCall& call, PreviewCause cause) {
  leaveOut(call, isMpf, "the MPF segment and the further images it indexes", cause);
  leaveOut(call, isExtendedXmp, "the extended XMP packet", cause);
  // Photoshop's resources hold captions and rights besides the thumbnail:
  // kept where the thumbnail shows nothing the output does not.
  if (cause != PreviewCause::Changed)
    leaveOut(call, isPhotoshop, "the Photoshop image resources (they hold a thumbnail)", cause);
  emptyXmpPreviews(call, cause);
  if (cause != PreviewCause::Changed) cleanExifThumbnails(call, cause);
}

} // namespace transform
