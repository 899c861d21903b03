// SPDX-License-Identifier: MIT
// quiltkit-cli info: what a file reveals beyond its pixels (where it was
// taken, previews and whether its thumbnail still shows the image, XMP,
// comments, the camera's serial numbers), in text and JSON.
#include <sys/mman.h>

#include <cstdio>
#include <string>

#include "cli/info_describe.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "transform/exif.h"
#include "transform/thumbnail.h"

namespace cli {

namespace {

// Gathers and presents what a file discloses besides its pixels. readFileReveals starts from
// readReveals over the saved markers. It then fills in the MPF images' sizes by reading the file
// at the MP header's position. Only when asked, it maps the image bytes and compares the first
// Exif thumbnail with the image. printReveals and writeRevealsJson render the same FileReveals as
// text lines and as JSON keys. thumbnailVerdict turns the compared flag and PSNR into the words
// the text form shows.
constexpr int kDegreeDecimals = 6; // about 0.1 m
constexpr int kPsnrDecimals = 1;
constexpr uint64_t kMpfSignatureSize = 4; // "MPF\0" before the MP header (CIPA DC-007 5.2)

// The first Exif thumbnail's bytes within its segment, or an empty view.
std::string_view firstThumbnail(const codec::DecompressSession* s) {
  for (const codec::SavedMarker* m = s->markerList; m != nullptr; m = m->next) {
    // Only APP1 segments that isExifPayload accepts are read. A segment without a thumbnail is
    // skipped, so the first segment that has one is taken.
    if (m->marker != codec::kAPP0 + 1 || !transform::isExifPayload(m->data, m->dataLength)) continue;
    const transform::ExifInfo info = transform::readExif(m->data, m->dataLength);
    if (info.thumbnailLength == 0) continue;
    // An oversized thumbnail ends the search with an empty view. Later segments are not tried, and
    // nothing is compared.
    if (info.thumbnailOversized) return {};
    // The view points into the saved segment's data, at an offset counted from its start. It is
    // valid only as long as the session keeps its markers.
    return {reinterpret_cast<const char*>(m->data) + info.thumbnailOffset, info.thumbnailLength};
  }
  return {};
}

// The file mapped for reading while it is compared; not mapped (a pipe) leaves `data` null.
struct MappedFile {
  const uint8_t* data = nullptr; // its first `length` bytes
  size_t length = 0;
  MappedFile(std::FILE* file, uint64_t length) {
    // A zero length is not mapped, because mmap rejects an empty mapping. `data` stays null, as it
    // does when the mapping fails.
    if (length == 0) return;
    void* at = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fileno(file), 0);
    if (at == MAP_FAILED) return;
    data = static_cast<const uint8_t*>(at);
    this->length = length;
  }
  ~MappedFile() {
    // Only a successful mapping is undone, with the length that was mapped. Copying is deleted so
    // that exactly one object unmaps it.
    if (data != nullptr) munmap(const_cast<uint8_t*>(data), length);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
};

std::string fixed(double value, int decimals) {
  char text[64];
  // For example, fixed(33.14, 1) gives "33.1".
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  // Joins the names with ", ": {"a", "b"} gives "a, b", and an empty list gives "".
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

void stringOrNull(JsonWriter& json, const std::optional<std::string>& text) {
  // Text read from the file keeps bytes that are not UTF-8 as "\xHH" rather than U+FFFD.
  if (text)
    json.string(*text, InvalidUtf8::Escaped);
  else
    json.null();
}

// A size the file does not give (0) as null.
void numberOrNull(JsonWriter& json, uint32_t value) {
  if (value == 0)
    json.null();
  else
    json.number(value);
}

void stringArray(JsonWriter& json, const std::vector<std::string>& names) {
  json.beginArray();
  for (const std::string& name : names) json.string(name);
  json.endArray();
}

} // namespace

FileReveals readFileReveals(const codec::DecompressSession* s, std::FILE* file, const transform::JpegLayout& layout,
                            bool compareThumbnail) {
  FileReveals reveals;
  reveals.found = transform::readReveals(s->markerList);
  // Sizes are read only when there are MPF images and the layout found an MPF segment. Adding 4
  // skips "MPF\0", so the position is the MP header, from which the images' offsets count.
  if (!reveals.found.mpfImages.empty() && layout.mpf.length != 0) // its offsets count from the MP header
    transform::readMpfImageSizes(fileno(file), layout.mpf.offset + kMpfSignatureSize, reveals.found.mpfImages);
  const std::string_view thumbnail = firstThumbnail(s);
  // With no usable thumbnail, or without compareThumbnail, `compared` stays false.
  // thumbnailVerdict then points to --check.
  if (thumbnail.empty() || !compareThumbnail) return reveals;
  reveals.compared = true;
  // When the layout found the end of the image, the mapping stops there, so trailing data such as
  // a video is not part of the comparison. Otherwise the whole file is mapped.
  const MappedFile image(file, layout.ended ? layout.imageEnd : layout.fileSize);
  // A failed mapping leaves `compared` true but no PSNR. The verdict is then the same as for a
  // thumbnail that cannot be decoded.
  if (image.data == nullptr) return reveals;
  reveals.thumbnailPsnr = transform::thumbnailPsnr(
      image.data, image.length, reinterpret_cast<const uint8_t*>(thumbnail.data()), thumbnail.size());
  return reveals;
}

std::string thumbnailVerdict(const FileReveals& reveals) {
  // The order matters: "not asked" is told apart from "asked but no figure" before any figure is
  // shown.
  if (!reveals.compared) return "not compared with the image (--check compares it)";
  if (!reveals.thumbnailPsnr) return "not compared with the image (it cannot be decoded)";
  const std::string figure = "PSNR " + fixed(*reveals.thumbnailPsnr, kPsnrDecimals) + " dB";
  // At or above kThumbnailMatchPsnr counts as showing the image, the same threshold as the JSON
  // "matches" key.
  if (*reveals.thumbnailPsnr >= transform::kThumbnailMatchPsnr) return "shows the image (" + figure + ")";
  return "does not show the image as it is (" + figure + "): it may show what the image no longer does";
}

void printReveals(const FileReveals& reveals) {
  const transform::Reveals& r = reveals.found;
  // Starts at index 1, because the first thumbnail is described by the Exif lines printed before
  // these.
  for (size_t i = 1; i < r.thumbnails.size(); ++i)
    std::printf("  Exif segment %d: another thumbnail, %u bytes\n", r.thumbnails[i].segment, r.thumbnails[i].length);
  if (r.gps) {
    std::printf("GPS position:     %s, %s", fixed(r.gps->latitude, kDegreeDecimals).c_str(),
                fixed(r.gps->longitude, kDegreeDecimals).c_str());
    if (r.gps->altitude) std::printf(", altitude %s m", fixed(*r.gps->altitude, kPsnrDecimals).c_str());
    std::printf(" (Exif GPS IFD; --strip-location leaves it out)\n");
  } else {
    // gpsPresent without gps means a GPS IFD was found but no position could be read from it.
    std::printf("GPS position:     %s\n", r.gpsPresent ? "an Exif GPS IFD without a readable position" : "none");
  }
  if (!r.xmpLocation.empty()) std::printf("XMP location:     %s\n", listed(r.xmpLocation).c_str());
  if (!r.mpfPresent) {
    std::printf("MPF previews:     none\n");
  } else {
    std::printf("MPF previews:     %zu\n", r.mpfImages.size());
    for (const transform::MpfImage& image : r.mpfImages) {
      // A width of 0 means readMpfImageSizes found no size, so only the length is printed.
      if (image.width != 0)
        std::printf("  %u x %u, %u bytes\n", image.width, image.height, image.length);
      else
        std::printf("  %u bytes, size unknown\n", image.length);
    }
  }
  std::printf("XMP:              %s%s\n", r.xmpPresent ? "present" : "none",
              r.extendedXmp ? ", with an extended packet" : "");
  if (!r.xmpPreviews.empty()) std::printf("XMP previews:     %s\n", listed(r.xmpPreviews).c_str());
  if (r.photoshopResources) std::printf("Photoshop resources: present (they may hold a thumbnail)\n");
  std::printf("comments:         %d\n", r.comments);
  // When none of the three is known, a single "none" line replaces all three.
  if (!r.bodySerial && !r.lensSerial && !r.ownerName) {
    std::printf("serial numbers:   none\n");
    return;
  }
  // Text taken from the file goes through escapeControls before it is printed.
  if (r.bodySerial) std::printf("camera serial:    %s\n", escapeControls(*r.bodySerial).c_str());
  if (r.lensSerial) std::printf("lens serial:      %s\n", escapeControls(*r.lensSerial).c_str());
  if (r.ownerName) std::printf("camera owner:     %s\n", escapeControls(*r.ownerName).c_str());
}

void writeRevealsJson(JsonWriter& json, const FileReveals& reveals) {
  const transform::Reveals& r = reveals.found;
  // Both keys are written, so an IFD without a readable position shows as "gpsPresent": true with
  // "gps": null.
  json.key("gpsPresent").boolean(r.gpsPresent);
  json.key("gps");
  if (r.gps) {
    json.beginObject();
    json.key("latitude").number(r.gps->latitude, kDegreeDecimals);
    json.key("longitude").number(r.gps->longitude, kDegreeDecimals);
    json.key("altitude");
    if (r.gps->altitude)
      json.number(*r.gps->altitude, kPsnrDecimals);
    else
      json.null();
    json.endObject();
  } else {
    json.null();
  }
  json.key("xmpLocation");
  stringArray(json, r.xmpLocation);
  json.key("mpfPreviews");
  // "mpfPreviews" is null without an MPF segment, and an array, possibly empty, when there is one.
  // "xmpLocation" and "xmpPreviews" are always arrays.
  if (!r.mpfPresent) {
    json.null();
  } else {
    json.beginArray();
    for (const transform::MpfImage& image : r.mpfImages) {
      json.beginObject();
      numberOrNull(json.key("width"), image.width);
      numberOrNull(json.key("height"), image.height);
      json.key("length").number(image.length);
      json.endObject();
    }
    json.endArray();
  }
  json.key("xmp").boolean(r.xmpPresent);
  json.key("extendedXmp").boolean(r.extendedXmp);
  json.key("xmpPreviews");
  stringArray(json, r.xmpPreviews);
  json.key("photoshopResources").boolean(r.photoshopResources);
  json.key("comments").number(r.comments);
  stringOrNull(json.key("bodySerialNumber"), r.bodySerial);
  stringOrNull(json.key("lensSerialNumber"), r.lensSerial);
  stringOrNull(json.key("cameraOwnerName"), r.ownerName);
}

} // namespace cli
