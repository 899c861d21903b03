// Reading and rewriting an Exif payload.
#include "transform/exif.h"

namespace transform {

ExifInfo readExif(const uint8_t* payload, size_t length) {
  ExifInfo info;
  info.present = isExifPayload(payload, length);
  return info;
}

std::vector<uint8_t> editExif(const uint8_t* payload, size_t length, const ExifEdit&,
                              std::vector<std::string>& notes) {
  notes.push_back("Exif editing is not available yet");
  return std::vector<uint8_t>(payload, payload + length);
}

bool isExifPayload(const uint8_t* payload, size_t length) {
  static const uint8_t header[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (length < sizeof header) return false;
  for (size_t i = 0; i < sizeof header; i++)
    if (payload[i] != header[i]) return false;
  return true;
}

std::string extraExifSegmentsNote(int segmentCount) {
  return "the file has " + std::to_string(segmentCount) +
         " Exif segments; only the first was updated, the others were copied unchanged";
}

} // namespace transform
