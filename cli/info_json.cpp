// quiltkit-cli info --json: the header summary as one JSON object.
#include <cstdio>

#include "cli/info_describe.h"
#include "cli/json_writer.h"

namespace cli {

namespace {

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
    json.endObject();
  }
  json.endArray();
}

// The orientation and thumbnail of the Exif APP1 segment (TIFF 6.0 tags);
// null while no Exif reader is at hand.
void writeExif(JsonWriter& json, const codec::DecompressSession*) {
  json.key("orientation").null();
  json.key("thumbnail").null();
}

} // namespace

void printInfoJson(const char* path, const codec::DecompressSession* s, int scans) {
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
  json.key("markers");
  writeMarkers(json, s);
  writeExif(json, s);
  json.endObject();
  std::printf("%s\n", json.text().c_str());
}

} // namespace cli
