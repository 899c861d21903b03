// SPDX-License-Identifier: MIT
// The orientation driver: a JPEG file turned, mirrored or reduced to its
// luminance, cropped in the same pass, written losslessly as a new file.
#include <sys/stat.h>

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

// Whether two paths name one existing file.
bool sameFile(const char* a, const char* b) {
  struct stat first, second;
  return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Whether an orient request that finds nothing to turn may leave the file
// alone: it asks for nothing else (no crop, comment, other coding or
// markers, progressive output, upright tag) and its result would replace its source.
bool mayLeaveAlone(const TransformSpec& spec, const char* sourcePath, const char* destinationPath, const char* comment,
                   const WriteOptions& options) {
  return spec.orient && !spec.crop && (comment == nullptr || *comment == '\0') &&
         options.coding == CodingMethod::Same && options.copyMode == MarkerCopyMode::CopyAll && !options.progressive &&
         !options.verify && !options.uprightTag && sameFile(sourcePath, destinationPath);
}

// Settles the kind of an orient request from the source's tag, with a note
// when nothing is to be turned (the file then `leftAlone`, else copied).
TransformKind settleOrientation(const codec::DecompressSession* source, const WriteOptions& options, bool leftAlone) {
  int tag = sourceOrientation(source, options);
  if (options.log != nullptr && (tag < 2 || tag > 8)) {
    std::string why = tag == 0   ? "the image has no orientation tag"
                      : tag == 1 ? "the orientation tag is already 1"
                                 : "the orientation tag " + std::to_string(tag) + " is not one of 1..8";
    options.log->notes.push_back(
        why + (leftAlone ? ": the file is left as it is" : ": the image is copied losslessly as it is"));
    options.log->unchanged = tag < 2 ? "already upright" : "orientation tag outside 1..8";
  }
  return orientationKind(tag);
}

// Removes the saved segments of one marker code from the source's list.
void forgetMarkers(codec::DecompressSession* source, int code) {
  codec::SavedMarker** link = &source->markerList;
  while (*link != nullptr) {
    if ((*link)->marker == code)
      *link = (*link)->next;
    else
      link = &(*link)->next;
  }
}

// A crop alone, or a copy: the whole image when no region is given.
void fillWholeImage(const codec::DecompressSession* source, TransformRequest* request) {
  if (request->cropGiven) return;
  request->cropWidth = source->imageWidth;
  request->cropHeight = source->imageHeight;
}

} // namespace

int transformJpegFile(const char* sourcePath, const char* destinationPath, const TransformSpec& spec,
                      const char* comment, const WriteOptions& options) {
  DriverCall call(sourcePath, nullptr, destinationPath, &options);
  try {
    codec::DecompressSession* source = &call.base;
    openSource(call, sourcePath);
    bool peekExif =
        spec.orient && options.copyMode != MarkerCopyMode::CopyAll; // read the tag without copying the segment
    if (peekExif) codec::saveMarkers(source, kApp1, kWholeSegment);
    codec::readHeader(source, true);
    const bool leftAlone = mayLeaveAlone(spec, sourcePath, destinationPath, comment, options);
    TransformKind kind = spec.orient ? settleOrientation(source, options, leftAlone) : spec.kind;
    if (leftAlone && kind == TransformNone) return 1; // already upright, over itself: nothing to write
    if (peekExif) forgetMarkers(source, kApp1);
    call.exif.setOrientation = (spec.orient && kind != TransformNone) || options.uprightTag;
    call.exif.thumbnailKind = spec.crop ? TransformNone : kind;
    call.exif.replaceThumbnail = spec.crop;
    call.keepTrailing = !spec.crop; // the whole picture, turned or grey: what follows it still belongs to it
    TransformRequest request = makeRequest(kind, spec, options);
    if (!isOrientation(request.kind)) fillWholeImage(source, &request);
    return transformSource(call, destinationPath, &request, comment, options);
  } catch (const DriverFailure&) {
    return 0;
  }
}

} // namespace transform
