// SPDX-License-Identifier: MIT
// The orientation driver: a JPEG file turned, mirrored or reduced to its
// luminance, cropped in the same pass, written losslessly as a new file.
#include "transform/driver_support.h"
#include "transform/orientation.h"

namespace transform {

namespace {

// The request of a spec whose kind is settled.
TransformRequest makeRequest(TransformKind kind, const TransformSpec& spec, const WriteOptions& options) {
  TransformRequest request{};
  request.kind = kind;
  request.perfect = options.perfect;
  request.cropGiven = spec.crop;
  // A negative offset or size reads as one far beyond any image: refused as an invalid request.
  request.cropX = static_cast<uint32_t>(spec.region.x);
  request.cropY = static_cast<uint32_t>(spec.region.y);
  request.cropWidth = static_cast<uint32_t>(spec.region.width);
  request.cropHeight = static_cast<uint32_t>(spec.region.height);
  request.cropWidthMode = request.cropHeightMode = 1;
  request.cropXMode = request.cropYMode = FromStart;
  return request;
}

constexpr int kApp1 = codec::kAPP0 + 1; // Exif segments
constexpr uint32_t kWholeSegment = 0xFFFF;

// Settles the kind of an orient request from the source's tag, with a note
// when nothing is to be turned (the file then `kept` as it is, else copied
// losslessly into a new file as the other choices ask).
TransformKind settleOrientation(const codec::DecompressSession* source, const WriteOptions& options, bool kept,
                                bool inPlace) {
  int tag = sourceOrientation(source, options);
  if (options.log != nullptr && (tag < 2 || tag > 8)) {
    std::string why = tag == 0                        ? "the image has no orientation tag"
                      : tag == kUnreadableOrientation ? "the orientation tag cannot be read"
                      : tag == 1                      ? "the orientation tag is already 1"
                                 : "the orientation tag " + std::to_string(tag) + " is not one of 1..8";
    const char* what = !kept     ? ": the image is copied losslessly as it is"
                       : inPlace ? ": the file is left as it is"
                                 : ": the file is copied as it is";
    options.log->notes.push_back(why + what);
    options.log->unchanged = tag == 0 || tag == 1            ? "already upright"
                             : tag == kUnreadableOrientation ? "orientation tag unreadable"
                                                             : "orientation tag outside 1..8";
  }
  return orientationKind(tag);
}

// A turn of the picture as shown: the source's Exif orientation first, then
// the asked kind, so that the output (tagged 1) shows what the viewer saw,
// turned. `*applied` tells whether the tag took part.
TransformKind turnAsShown(const codec::DecompressSession* source, TransformKind asked, const WriteOptions& options,
                          bool* applied) {
  const int tag = sourceOrientation(source, options);
  const TransformKind shown = orientationKind(tag);
  *applied = shown != TransformNone;
  if (!*applied) return asked;
  logNote(&options, "the Exif orientation " + std::to_string(tag) +
                        " was applied with the turn: the output is the picture as it was shown, turned, "
                        "and its orientation is 1");
  return composeOrientation(shown, asked);
}

// A crop alone, or a copy: the whole image when no region is given.
void fillWholeImage(const codec::DecompressSession* source, TransformRequest* request) {
  if (request->cropGiven) return;
  request->cropWidth = source->imageWidth;
  request->cropHeight = source->imageHeight;
}

} // namespace

bool asksNoRewrite(const char* comment, const WriteOptions& options) {
  return (comment == nullptr || *comment == '\0') && options.coding == CodingMethod::Same &&
         options.copyMode == MarkerCopyMode::CopyAll && !options.progressive && !options.verify &&
         !options.uprightTag && !options.stripLocation && !options.stripMetadata;
}

int transformJpegFile(const char* sourcePath, const char* destinationPath, const TransformSpec& spec,
                      const char* comment, const WriteOptions& options) {
  DriverCall call(sourcePath, nullptr, destinationPath, &options);
  try {
    codec::DecompressSession* source = &call.base;
    openSource(call, sourcePath);
    const bool asShown = spec.asShown && isOrientation(spec.kind);
    bool peekExif = (spec.orient || asShown) &&
                    options.copyMode != MarkerCopyMode::CopyAll; // read the tag without copying the segment
    if (peekExif) codec::saveMarkers(source, kApp1, kWholeSegment);
    codec::readHeader(source, true);
    const bool redacting = !spec.redaction.regions.empty();
    const bool keep = spec.orient && !spec.crop && !redacting && asksNoRewrite(comment, options);
    bool tagApplied = false;
    TransformKind kind = spec.kind;
    if (spec.orient)
      kind = settleOrientation(source, options, keep, sameFile(sourcePath, destinationPath));
    else if (asShown)
      kind = turnAsShown(source, spec.kind, options, &tagApplied);
    if (keep && kind == TransformNone) return copyUnchanged(call, sourcePath, destinationPath);
    if (peekExif) forgetMarkers(source, [](const codec::SavedMarker* m) { return m->marker == kApp1; });
    call.exif.setOrientation = (spec.orient && kind != TransformNone) || tagApplied || options.uprightTag;
    call.exif.thumbnailKind = spec.crop ? TransformNone : kind;
    call.exif.replaceThumbnail = spec.crop || redacting;
    // The whole picture, turned or grey: what follows it still belongs to it
    // (not to a redacted one: a second picture or a video would show it whole).
    call.keepTrailing = !spec.crop && !redacting;
    TransformRequest request = makeRequest(kind, spec, options);
    if (redacting) request.redaction = &spec.redaction;
    if (!isOrientation(request.kind)) fillWholeImage(source, &request);
    return transformSource(call, destinationPath, &request, comment, options);
  } catch (const DriverFailure&) {
    return 0;
  }
}

} // namespace transform
