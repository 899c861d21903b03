// quiltkit-cli info FILE [--trace LEVEL]: what a JPEG file holds, read
// through the codec (header, then every scan's coefficients).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cli/codec_errors.h"
#include "cli/commands.h"
#include "codec/decoder/decompress_session.h"
#include "transform/exif.h"
#include "transform/marker_copy.h"

namespace cli {
namespace {

constexpr size_t kCommentPreview = 60;        // characters of a comment shown
constexpr uint32_t kJfifHeadBytes = 12;       // "JFIF\0", version, unit, densities
constexpr uint32_t kAdobeHeadBytes = 12;      // "Adobe", version, flags, transform

struct Options {
  const char* path = nullptr; // the file
  int traceLevel = 0;         // codec trace messages shown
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

const char* colorSpaceName(codec::ColorSpace space) {
  switch (space) {
    case codec::Grayscale: return "grayscale";
    case codec::RGB: return "RGB";
    case codec::YCbCr: return "YCbCr";
    case codec::CMYK: return "CMYK";
    case codec::YCCK: return "YCCK";
    case codec::RGB2: return "RGB (JFIF 2, big gamut)";
    case codec::YCbCr2: return "YCbCr (JFIF 2, big gamut)";
    default: return "unknown";
  }
}

bool startsWith(const codec::SavedMarker* m, const char* prefix, size_t length) {
  return m->dataLength >= length && std::memcmp(m->data, prefix, length) == 0;
}

// The kind of a saved marker, judged by its leading bytes.
std::string markerKind(const codec::SavedMarker* m) {
  if (m->marker == codec::kCOM) {
    std::string text;
    for (uint32_t i = 0; i < m->dataLength && text.size() < kCommentPreview; ++i) {
      const char c = static_cast<char>(m->data[i]);
      text += (c >= ' ' && c <= '~') ? c : '.';
    }
    return "comment \"" + text + (m->dataLength > kCommentPreview ? "...\"" : "\"");
  }
  if (startsWith(m, "JFIF\0", 5) && m->dataLength >= kJfifHeadBytes) {
    static const char* const kUnits[] = {"(aspect ratio)", "dots per inch", "dots per cm"};
    char text[96];
    std::snprintf(text, sizeof text, "JFIF %d.%02d, density %dx%d %s", m->data[5], m->data[6],
                  (m->data[8] << 8) | m->data[9], (m->data[10] << 8) | m->data[11],
                  m->data[7] < 3 ? kUnits[m->data[7]] : "(unknown unit)");
    return text;
  }
  if (startsWith(m, "JFIF\0", 5)) return "JFIF";
  if (startsWith(m, "JFXX\0", 5)) return "JFIF extension (thumbnail)";
  if (startsWith(m, "Exif\0", 5)) return "Exif";
  if (startsWith(m, "ICC_PROFILE\0", 12)) return "ICC profile";
  if (startsWith(m, "http://ns.adobe.com/xap/1.0/\0", 29)) return "XMP";
  if (startsWith(m, "http://ns.adobe.com/xmp/extension/\0", 35)) return "XMP extension";
  if (startsWith(m, "Adobe", 5) && m->dataLength >= kAdobeHeadBytes) {
    return "Adobe, transform " + std::to_string(m->data[11]);
  }
  if (startsWith(m, "Adobe", 5)) return "Adobe";
  if (startsWith(m, "Photoshop 3.0\0", 14)) return "Photoshop IRB";
  if (startsWith(m, "Ducky", 5)) return "Ducky";
  return "unknown";
}

void printMarker(const codec::SavedMarker* m) {
  char name[8];
  if (m->marker == codec::kCOM) {
    std::snprintf(name, sizeof name, "COM");
  } else {
    std::snprintf(name, sizeof name, "APP%d", m->marker - codec::kAPP0);
  }
  std::printf("  %-5s (0xFF%02X)  length %u  %s\n", name, m->marker, m->originalLength, markerKind(m).c_str());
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

void printInfo(const char* path, codec::DecompressSession* s, int scans) {
  const char* process = s->isBaseline ? "baseline sequential"
                        : s->progressiveMode ? "progressive"
                                             : "extended sequential";
  const int iMcuWidth = s->componentCount == 1 ? s->blockSize : s->blockSize * s->maxHSampling;
  const int iMcuHeight = s->componentCount == 1 ? s->blockSize : s->blockSize * s->maxVSampling;
  std::printf("file:             %s\n", path);
  std::printf("image size:       %u x %u\n", s->imageWidth, s->imageHeight);
  std::printf("precision:        %d bits\n", s->dataPrecision);
  std::printf("process:          %s, %s coding, %dx%d blocks\n", process, s->arithCode ? "arithmetic" : "Huffman",
              s->blockSize, s->blockSize);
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

} // namespace

int runInfo(int argc, char** argv) {
  Options options;
  if (parseOptions(argc, argv, options) != 0) {
    std::fprintf(stderr, "usage: quiltkit-cli info FILE [--trace LEVEL]\n");
    return 2;
  }
  auto reader = std::make_unique<Reader>();
  reader->file = std::fopen(options.path, "rb");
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
    transform::copyMarkersSetup(s, transform::CopyAll); // keeps every COM and APPn segment whole
    codec::readHeader(s, true);
    // Reading every scan counts them and reports damaged data as warnings.
    codec::readCoefficients(s);
    const int scans = s->inputScanNumber;
    printInfo(options.path, s, scans);
  } catch (const CodecFailure& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "quiltkit-cli: %s: %s\n", options.path, failure.what());
    return 1;
  }
  return 0;
}

} // namespace cli
