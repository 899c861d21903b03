// SPDX-License-Identifier: MIT
// quiltkit-cli info --json: the header summary as one JSON object.
#include <cstdio>

#include "cli/info_describe.h"
#include "cli/json_writer.h"
#include "transform/exif.h"
#include "transform/thumbnail.h"

namespace cli {

namespace {

// Builds info --json's single object with one JsonWriter. printInfoJson writes the header fields
// in a fixed key order, then the components, the saved markers, the Exif orientation and
// thumbnail, and last the keys that writeRevealsJson adds. The finished text is printed as one
// line. Markers are walked through the session's linked list, from markerList by next. The
// thumbnail's PSNR is not computed here; it comes from the FileReveals built earlier by
// readFileReveals.
constexpr int kApp1 = codec::kAPP0 + 1; // the segment of Exif data (Exif 2.3, section 4.5.4)

void writeComponents(JsonWriter& json, const codec::DecompressSession* s) {
  json.beginArray();
  for (int ci = 0; ci < s->componentCount; ++ci) {
    const codec::ComponentInfo& c = s->components[ci];
    json.beginObject();
    json.key("id").number(c.componentId);
    json.key("hSampling").number(c.hSampling);
    json.key("vSampling").number(c.vSampling);
    json.key("quantizationTable").number(c.quantTableNo);
    json.endObject();
  }
  json.endArray();
}

void writeMarkers(JsonWriter& json, const codec::DecompressSession* s) {
  json.beginArray();
  for (const codec::SavedMarker* m = s->markerList; m != nullptr; m = m->next) {
    json.beginObject();
    json.key("name").string(markerName(m));
    json.key("code").number(m->marker);
    json.key("length").number(m->originalLength);
    json.key("kind").string(markerKind(m));
    // Only a COM segment carries its whole text. Escaped keeps bytes that are not UTF-8 as "\xHH"
    // text rather than replacing them.
    if (m->marker == codec::kCOM) // the whole comment, as the file holds it
      json.key("comment").string(std::string_view(reinterpret_cast<const char*>(m->data), m->dataLength),
                                 InvalidUtf8::Escaped);
    json.endObject();
  }
  json.endArray();
}

// A size Exif leaves unknown (0) as null.
void numberOrNull(JsonWriter& json, uint32_t value) {
  if (value == 0) {
    json.null();
  } else {
    json.number(value);
  }
}

// The orientation and the IFD1 thumbnail of the first Exif APP1 segment
// (TIFF 6.0 tags), null when absent.
void writeExif(JsonWriter& json, const codec::DecompressSession* s, const FileReveals& reveals) {
  transform::ExifInfo exif;
  // The loop ends at the first segment that readExif marks present, so later Exif segments are
  // ignored. With no such segment, `exif` stays default-constructed.
  for (const codec::SavedMarker* m = s->markerList; m != nullptr && !exif.present; m = m->next) {
    if (m->marker == kApp1 && transform::isExifPayload(m->data, m->dataLength)) {
      exif = transform::readExif(m->data, m->dataLength);
    }
  }
  // The cast lets an orientation of 0 go out as null, as any unknown size does.
  numberOrNull(json.key("orientation"), static_cast<uint32_t>(exif.orientation));
  json.key("thumbnail");
  // Without thumbnail bytes, the whole "thumbnail" value is null rather than an object.
  if (exif.thumbnailLength == 0) {
    json.null();
    return;
  }
  json.beginObject();
  numberOrNull(json.key("width"), exif.thumbnailWidth);
  numberOrNull(json.key("height"), exif.thumbnailHeight);
  json.key("length").number(exif.thumbnailLength);
  json.key("psnr");
  // "psnr" and "matches" are both null when there is no PSNR: either the thumbnail was not
  // compared or it could not be decoded. "matches" uses the same threshold as thumbnailVerdict's
  // text.
  if (reveals.thumbnailPsnr)
    json.number(*reveals.thumbnailPsnr, 1);
  else
    json.null();
  json.key("matches");
  if (reveals.thumbnailPsnr)
    json.boolean(*reveals.thumbnailPsnr >= transform::kThumbnailMatchPsnr);
  else
    json.null();
  json.endObject();
}

} // namespace

void printInfoJson(const char* path, const codec::DecompressSession* s, int scans, uint64_t trailingBytes,
                   const FileReveals& reveals) {
  JsonWriter json;
  json.beginObject();
  json.key("file").string(path);
  json.key("width").number(s->imageWidth);
  json.key("height").number(s->imageHeight);
  json.key("precision").number(s->dataPrecision);
  json.key("process").string(processName(s));
  json.key("coding").string(s->arithCode ? "arithmetic" : "huffman");
  json.key("progressive").boolean(s->progressiveMode);
  json.key("blockSize").number(s->blockSize);
  json.key("colorSpace").string(colorSpaceName(s->jpegColorSpace));
  json.key("components");
  writeComponents(json, s);
  json.key("restartInterval").number(s->restartInterval);
  json.key("scans").number(scans);
  json.key("trailingBytes").number(trailingBytes);
  json.key("markers");
  writeMarkers(json, s);
  // writeExif adds the "orientation" and "thumbnail" keys, and writeRevealsJson continues the same
  // object. Both must come before endObject.
  writeExif(json, s, reveals);
  writeRevealsJson(json, reveals);
  json.endObject();
  // A failed write here is not checked here; main's finish turns a stdout error into a non-zero
  // status.
  std::printf("%s\n", json.text().c_str());
}

} // namespace cli
