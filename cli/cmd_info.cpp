// SPDX-License-Identifier: MIT
// quiltkit-cli info FILE... [--json] [--check] [--trace LEVEL]: what JPEG
// files hold, one description after the other, or one JSON object a line
// (JSON Lines). Each is read through the codec up to its first scan; the
// scans are counted and the end of the image found from the markers alone,
// so that a file of any size or number of scans is described at once.
// --check reads every scan's coefficients too, which reports damaged data,
// and compares the Exif thumbnail with the image.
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
#include "cli/options.h"
#include "cli/terminal_text.h"
#include "codec/decoder/decompress_session.h"
#include "transform/exif.h"
#include "transform/input_file.h"
#include "transform/jpeg_layout.h"
#include "transform/marker_copy.h"

namespace cli {
namespace {

constexpr const char* kName = "info";

struct Options {
  int traceLevel = 0; // codec trace messages shown
  bool json = false;  // one JSON object a file (JSON Lines) instead of the text
  bool check = false; // every scan's data read and checked
};

constexpr Option kInfoOptionList[] = {
    {"--json", 0, nullptr, "one JSON object a file, each on a line of its own (JSON Lines)"},
    {"--check", 0, nullptr,
     "read every scan's data too, which reports damaged data, and compare the Exif thumbnail with the image"},
    {"--trace", 0, "LEVEL", "show the codec's trace messages up to LEVEL (0 to 100)"},
};

// Takes the options; the files are the operands. False after a usage message.
bool parseOptions(int argc, char** argv, Options& options, std::vector<const char*>& paths) {
  const CommandLine line = parseCommandLine(argc, argv, {kInfoOptions});
  if (!line.error.empty()) {
    usageError(kName, "%s", line.error.c_str());
    return false;
  }
  for (const Argument& argument : line.arguments) {
    if (argument.is("--trace")) {
      char* end = nullptr;
      const long level = std::strtol(argument.value, &end, 10);
      if (*argument.value == '\0' || *end != '\0' || level < 0 || level > 100) {
        usageError(kName, "--trace wants a level from 0 to 100, not '%s'", argument.value);
        return false;
      }
      options.traceLevel = static_cast<int>(level);
    } else if (argument.is("--json")) {
      options.json = true;
    } else if (argument.is("--check")) {
      options.check = true;
    } else {
      paths.push_back(argument.value);
    }
  }
  if (paths.empty()) usageError(kName, "needs FILE...");
  return !paths.empty();
}

// How a viewer shows the stored samples for an Exif orientation (TIFF 6.0, 0x0112).
const char* orientationMeaning(int tag) {
  static const char* const kMeanings[] = {
      " (upright)",
      " (shown mirrored left to right)",
      " (shown turned 180 degrees)",
      " (shown mirrored top to bottom)",
      " (shown mirrored across the top-left to bottom-right diagonal)",
      " (shown turned 90 degrees clockwise)",
      " (shown mirrored across the top-right to bottom-left diagonal)",
      " (shown turned 90 degrees counter-clockwise)",
  };
  return tag >= 1 && tag <= 8 ? kMeanings[tag - 1] : " (not a value 1..8)";
}

void printMarker(const codec::SavedMarker* m) {
  std::printf("  %-5s (0xFF%02X)  length %u  %s\n", markerName(m).c_str(), m->marker, m->originalLength,
              markerKind(m).c_str());
}

// The orientation tag and the thumbnail of the first Exif segment, when there is one.
void printExif(const codec::DecompressSession* s, const FileReveals& reveals) {
  for (const codec::SavedMarker* m = s->markerList; m != nullptr; m = m->next) {
    if (m->marker != codec::kAPP0 + 1 || !transform::isExifPayload(m->data, m->dataLength)) continue;
    const transform::ExifInfo exif = transform::readExif(m->data, m->dataLength);
    if (exif.orientation == 0)
      std::printf("orientation:      none\n");
    else
      std::printf("orientation:      %d%s\n", exif.orientation, orientationMeaning(exif.orientation));
    if (exif.orientation >= 2 && exif.orientation <= 8)
      std::printf(
          "  rotate, flip, transpose and transverse turn the picture as shown and write orientation 1\n"
          "  (--stored turns the stored samples and keeps the tag); orient makes it upright\n");
    if (exif.thumbnailLength == 0)
      std::printf("Exif thumbnail:   none\n");
    else if (exif.thumbnailWidth == 0)
      std::printf("Exif thumbnail:   %u bytes, size unknown\n", exif.thumbnailLength);
    else
      std::printf("Exif thumbnail:   %u x %u, %u bytes\n", exif.thumbnailWidth, exif.thumbnailHeight,
                  exif.thumbnailLength);
    if (exif.thumbnailLength != 0 && !exif.thumbnailOversized) std::printf("  %s\n", thumbnailVerdict(reveals).c_str());
    for (const std::string& problem : exif.problems) std::printf("  Exif: %s\n", problem.c_str());
    return;
  }
}

void printInfo(const char* path, codec::DecompressSession* s, int scans, uint64_t trailingBytes,
               const FileReveals& reveals) {
  const int iMcuWidth = s->componentCount == 1 ? s->blockSize : s->blockSize * s->maxHSampling;
  const int iMcuHeight = s->componentCount == 1 ? s->blockSize : s->blockSize * s->maxVSampling;
  std::printf("file:             %s\n", escapeControls(path).c_str());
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
  printExif(s, reveals);
  printReveals(reveals);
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
  static constexpr uint32_t kBytesKept = 4096; // of each APPn segment: enough to tell its kind
  static constexpr uint8_t kComment = 0xFE;    // COM, kept whole (at most 65533 bytes)

  LaterMarkers(codec::DecompressSession* session, std::FILE* file, const transform::JpegLayout& layout) {
    markers_.resize(layout.laterSegments.size());
    data_.resize(layout.laterSegments.size());
    for (size_t i = 0; i < markers_.size(); ++i) {
      const transform::SegmentSpan& span = layout.laterSegments[i];
      data_[i].resize(span.marker == kComment ? span.length : std::min(span.length, kBytesKept)); // comments whole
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

// Describes one file on standard output; 0, or 1 after an error on standard error.
int describe(const char* path, const Options& options) {
  if (isDirectory(path)) {
    std::fprintf(stderr, "quiltkit-cli: %s\n", escapeControls(directoryText(path)).c_str());
    return 1;
  }
  auto reader = std::make_unique<Reader>();
  reader->file = transform::openInputFile(path);
  if (reader->file == nullptr) {
    std::fprintf(stderr, "quiltkit-cli: %s: %s\n", escapeControls(path).c_str(), std::strerror(errno));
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
      s->threads = int(threadCount()); // a scan with restart markers may be decoded on two threads
      codec::readCoefficients(s);
      scans = s->inputScanNumber;
      layout.laterSegments.clear(); // the session saved them itself
    }
    const LaterMarkers later(s, reader->file, layout);
    const uint64_t trailing = layout.ended ? layout.trailingBytes() : 0;
    // The thumbnail is compared with the image decoded at 1/8 or so: about 0.1 s for a
    // 24-megapixel photo, so only when every scan is read anyway.
    const FileReveals reveals = readFileReveals(s, reader->file, layout, options.check);
    if (options.json) {
      printInfoJson(path, s, scans, trailing, reveals);
    } else {
      printInfo(path, s, scans, trailing, reveals);
    }
  } catch (const CodecFailure& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "quiltkit-cli: %s: %s\n", escapeControls(path).c_str(), failure.what());
    return 1;
  }
  return 0;
}

} // namespace

const OptionTable kInfoOptions = kInfoOptionList;

int runInfo(int argc, char** argv) {
  Options options;
  std::vector<const char*> paths;
  if (!parseOptions(argc, argv, options, paths)) return 2;
  int status = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i != 0 && !options.json) std::printf("\n"); // the descriptions of many files apart
    if (describe(paths[i], options) != 0) status = 1;
  }
  return status;
}

} // namespace cli
