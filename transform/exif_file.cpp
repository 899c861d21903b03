// SPDX-License-Identifier: MIT
// The Exif orientation tag of a JPEG file, read from its leading segments
// without decoding anything (T.81 B.1.1.2: markers, B.1.1.4: segment lengths).
#include <cstdio>
#include <memory>
#include <vector>

#include "transform/drivers.h"
#include "transform/exif.h"
#include "transform/input_file.h"

namespace transform {

namespace {

constexpr int kMarkerPrefix = 0xFF; // every marker starts with it
constexpr int kSOI = 0xD8;          // start of image
constexpr int kAPP1 = 0xE1;         // application segment 1: Exif
constexpr int kFirstSOF = 0xC0;     // frame headers and the tables before them end the search
constexpr int kLastSOF = 0xCF;
constexpr int kSOS = 0xDA;       // start of scan
constexpr int kDHT = 0xC4;       // in the frame-header range, but tables: Huffman,
constexpr int kJPG = 0xC8;       //   reserved for extensions,
constexpr int kDAC = 0xCC;       //   arithmetic conditioning
constexpr int kMaxSegments = 64; // segments looked at before giving up

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The next marker code after any fill bytes; -1 at the end of the file or a non-marker byte.
int nextMarker(std::FILE* file) {
  int c = std::fgetc(file);
  if (c != kMarkerPrefix) return -1;
  while (c == kMarkerPrefix) c = std::fgetc(file);
  return c;
}

// A frame header (SOF0..SOF15) or a scan: there is no Exif segment after it.
bool endsHeaderSegments(int marker) {
  if (marker == kSOS) return true;
  return marker >= kFirstSOF && marker <= kLastSOF && marker != kDHT && marker != kJPG && marker != kDAC;
}

} // namespace

int fileOrientationTag(const char* path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file || std::fgetc(file.get()) != kMarkerPrefix || std::fgetc(file.get()) != kSOI) return 0;
  for (int segment = 0; segment < kMaxSegments; ++segment) {
    const int marker = nextMarker(file.get());
    if (marker < 0 || endsHeaderSegments(marker)) return 0;
    const int high = std::fgetc(file.get()), low = std::fgetc(file.get());
    if (high < 0 || low < 0) return 0;
    const long length = (long{high} << 8 | low) - 2; // the length counts its own two bytes
    if (length < 0) return 0;
    if (marker != kAPP1) {
      if (std::fseek(file.get(), length, SEEK_CUR) != 0) return 0;
      continue;
    }
    std::vector<uint8_t> payload(static_cast<size_t>(length));
    if (std::fread(payload.data(), 1, payload.size(), file.get()) != payload.size()) return 0;
    if (!isExifPayload(payload.data(), payload.size())) continue;
    return readExif(payload.data(), payload.size()).orientation;
  }
  return 0;
}

} // namespace transform
