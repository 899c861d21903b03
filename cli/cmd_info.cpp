// SPDX-License-Identifier: MIT
// quiltkit-cli info FILE [--json] [--check] [--trace LEVEL]: what a JPEG
// file holds, read through the codec up to its first scan; the scans are
// counted and the end of the image found from the markers alone, so that a
// file of any size or number of scans is described at once. --check reads
// every scan's coefficients too, which reports damaged data.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/codec_errors.h"
#include "cli/commands.h"
#include "cli/info_describe.h"
#include "codec/decoder/decompress_session.h"
#include "transform/exif.h"
#include "transform/input_file.h"
#include "transform/jpeg_layout.h"
#include "transform/marker_copy.h"

namespace cli {
namespace {

struct Options {
  const char* path = nullptr; // the file
  int traceLevel = 0;         // codec trace messages shown
  bool json = false;          // one JSON object instead of the text
  bool check = false;         // every scan's data read and checked
};

// 0 on success, else the exit status of a usage error.
int parseOptions(int argc, char** argv, Options& options) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--trace") == 0) {
      char* end = nullptr;
      if (i + 1 >= argc) return 2;
      long level = std::strtol(argv[++i], &end, 10);
      if (*argv[i] == '\0' || *end != '\0' || level < 0 || level > 100) return 2;
      options.traceLevel = static_cast<int>(level);
    } else if (std::strcmp(argv[i], "--json") == 0) {
      options.json = true;
    } else if (std::strcmp(argv[i], "--check") == 0) {
      options.check = true;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return 2;
    } else if (options.path == nullptr) {
      options.path = argv[i];
    } else {
      return 2;
    }
  }
  return options.path == nullptr ? 2 : 0;
}

void printMarker(const codec::SavedMarker* m) {
  std::printf("  %-5s (0xFF%02X)  length %u  %s\n", markerName(m).c_str(), m->marker, m->originalLength,
              markerKind(m).c_str());
}

// The orientation tag and the thumbnail of the first Exif segment, when there is one.
void printExif(const codec::DecompressSession* s) {
  for (const codec::SavedMarker* m = s->markerList; m != nullptr; m = m->next) {
    if (m->marker != codec::kAPP0 + 1 || !transform::isExifPayload(m->data, m->dataLength)) continue;
    const transform::ExifInfo exif = transform::readExif(m->data, m->dataLength);
    if (exif.orientation == 0)
      std::printf("orientation:      none\n");
    else
      std::printf("orientation:      %d\n", exif.orientation);
    if (exif.thumbnailLength == 0)
      std::printf("Exif thumbnail:   none\n");
    else if (exif.thumbnailWidth == 0)
      std::printf("Exif thumbnail:   %u bytes, size unknown\n", exif.thumbnailLength);
    else
      std::printf("Exif thumbnail:   %u x %u, %u bytes\n", exif.thumbnailWidth, exif.thumbnailHeight,
                  exif.thumbnailLength);
    for (const std::string& problem : exif.problems) std::printf("  Exif: %s\n", problem.c_str());
    return;
  }
}

void printInfo(const char* path, codec::DecompressSession* s, int scans, uint64_t trailingBytes) {
  const int iMcuWidth = s->componentCount == 1 ? s->blockSize : s->blockSize * s->maxHSampling;
  const int iMcuHeight = s->componentCount == 1 ? s->blockSize : s->blockSize * s->maxVSampling;
  std::printf("file:             %s\n", path);
  std::printf("image size:       %u x %u\n", s->imageWidth, s->imageHeight);
  std::printf("precision:        %d bits\n", s->dataPrecision);
  std::printf("process:          %s, %s coding, %dx%d blocks\n", processName(s),
              s->arithCode ? "arithmetic" : "Huffman", s->blockSize, s->blockSize);
  std::printf("components:       %d\n", s->componentCount);
  for (int ci = 0; ci < s->componentCount; ++ci) {
    const codec::ComponentInfo& c = s->components[ci];
    std::printf("  component %d:    id %d, sampling %dx%d, quantization table %d\n", ci + 1, c.componentId, c.hSampling,
                c.vSampling, c.quantTableNo);
  }
  std::printf("iMCU size:        %d x %d\n", iMcuWidth, iMcuHeight);
  std::printf("colour space:     %s\n", colorSpaceName(s->jpegColorSpace));
  if (s->restartInterval == 0) {
    std::printf("restart interval: none\n");
  } else {
    std::printf("restart interval: %u MCUs\n", s->restartInterval);
  }
  std::printf("scans:            %d\n", scans);
  if (trailingBytes != 0)
    std::printf("trailing data:    %llu bytes after the end of the image\n",
                static_cast<unsigned long long>(trailingBytes));
  int count = 0;
  for (const codec::SavedMarker* m = s->markerList; m != nullptr; m = m->next) ++count;
  std::printf("markers:          %d\n", count);
  for (const codec::SavedMarker* m = s->markerList; m != nullptr; m = m->next) printMarker(m);
  printExif(s);
}

// The session and the file, released in every case.
struct Reader {
  CliErrorManager errors;             // the session's error manager
  codec::DecompressSession session{}; // the decoder
  std::FILE* file = nullptr;          // the open file, or null
  ~Reader() {
    codec::decompressDestroy(&session);
    if (file != nullptr) std::fclose(file);
  }
};

// APPn and COM segments after the first scan, read from the file without
// decoding (their leading bytes tell their kind), linked after the
// session's own markers, which end at the first scan, while they are shown.
class LaterMarkers {
 public:
  static constexpr uint32_t kBytesKept = 4096; // of each segment: enough to tell its kind

  LaterMarkers(codec::DecompressSession* session, std::FILE* file, const transform::JpegLayout& layout) {
    markers_.resize(layout.laterSegments.size());
    data_.resize(layout.laterSegments.size());
    for (size_t i = 0; i < markers_.size(); ++i) {
      const transform::SegmentSpan& span = layout.laterSegments[i];
      data_[i].resize(std::min(span.length, kBytesKept));
      const ssize_t got = pread(fileno(file), data_[i].data(), data_[i].size(), off_t(span.offset));
      data_[i].resize(got > 0 ? size_t(got) : 0);
      markers_[i] = {i + 1 < markers_.size() ? &markers_[i + 1] : nullptr, span.marker, span.length,
                     uint32_t(data_[i].size()), data_[i].data()};
    }
    if (markers_.empty()) return;
    codec::SavedMarker** link = &session->markerList;
    while (*link != nullptr) link = &(*link)->next;
    *link = &markers_[0];
    link_ = link;
  }
  ~LaterMarkers() {
    if (link_ != nullptr) *link_ = nullptr;
  }
  LaterMarkers(const LaterMarkers&) = delete;
  LaterMarkers& operator=(const LaterMarkers&) = delete;

 private:
  std::vector<codec::SavedMarker> markers_; // linked in file order
  std::vector<std::vector<uint8_t>> data_;  // their leading bytes
  codec::SavedMarker** link_ = nullptr;     // where the first one hangs in the session's list
};

} // namespace

int runInfo(int argc, char** argv) {
  Options options;
  if (parseOptions(argc, argv, options) != 0) {
    std::fprintf(stderr, "usage: quiltkit-cli info FILE [--json] [--check] [--trace LEVEL]\n");
    return 2;
  }
  auto reader = std::make_unique<Reader>();
  reader->file = transform::openInputFile(options.path);
  if (reader->file == nullptr) {
    std::fprintf(stderr, "quiltkit-cli: %s: %s\n", options.path, std::strerror(errno));
    return 1;
  }
  codec::DecompressSession* s = &reader->session;
  try {
    reader->errors.traceLevel = options.traceLevel;
    s->errorManager = &reader->errors;
    codec::decompressCreate(s, codec::kLibVersion, sizeof *s);
    codec::stdioSource(s, reader->file);
    transform::copyMarkersSetup(s, transform::MarkerCopyMode::CopyAll); // keeps every COM and APPn segment whole
    codec::readHeader(s, true);
    transform::JpegLayout layout;
    transform::readJpegLayout(fileno(reader->file), &layout);
    int scans = layout.scans;
    if (options.check) {
      // Reading every scan checks its data: damage is reported as warnings.
      codec::readCoefficients(s);
      scans = s->inputScanNumber;
      layout.laterSegments.clear(); // the session saved them itself
    }
    const LaterMarkers later(s, reader->file, layout);
    const uint64_t trailing = layout.ended ? layout.trailingBytes() : 0;
    if (options.json) {
      printInfoJson(options.path, s, scans, trailing);
    } else {
      printInfo(options.path, s, scans, trailing);
    }
  } catch (const CodecFailure& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "quiltkit-cli: %s: %s\n", options.path, failure.what());
    return 1;
  }
  return 0;
}

} // namespace cli
