// quiltkit-cli decode IN OUT [--scale M/N]: decodes a JPEG file to a .bmp,
// .ppm or .pgm file, through the bitmap loader or, with --scale, through the
// decoder with a scaling fraction.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "codec/common/error_manager.h"
#include "codec/common/memory_budget.h"
#include "codec/decoder/decompress_session.h"
#include "gui/bitmap_loader.h"

namespace cli {
namespace {

constexpr int kFileHeaderSize = 14;         // "BM" file header before the packed bitmap
constexpr int kMaxSample = 255;             // PNM maximum sample value

// A decoded image, top row first, 1 (grey) or 3 (R, G, B) samples per pixel.
struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 0;
  std::vector<uint8_t> samples;
};

struct DecodeFailure {};

[[noreturn]] void throwingExit(codec::SessionCommon* session) {
  session->errorManager->outputMessage(session);
  throw DecodeFailure{};
}

uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Unpacks a packed bitmap (bottom-up, blue-green-red) into an Image.
Image imageFromBitmap(platform::GlobalHandle bitmap) {
  const auto* base = static_cast<const uint8_t*>(platform::globalLock(bitmap));
  Image image;
  image.width = get32(base + 4);
  image.height = get32(base + 8);
  const int bits = base[14];
  image.channels = bits == 8 ? 1 : 3;
  const long stride = BitmapStride(long(image.width), bits);
  const uint8_t* pixels = base + kBitmapHeaderSize + (bits == 8 ? 256 * kBitmapColorEntrySize : 0);
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = pixels + stride * long(image.height - 1 - y);
    for (uint32_t x = 0; x < image.width; ++x) {
      if (image.channels == 1) {
        image.samples.push_back(row[x]);
      } else {
        image.samples.insert(image.samples.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
      }
    }
  }
  platform::globalUnlock(bitmap);
  return image;
}

// Whether the decoded image fits the session's memory budget; a refusal is explained on stderr.
bool fitsBudget(codec::DecompressSession* session, const Image& image) {
  std::string refusal;
  const uint64_t bytes = uint64_t(image.width) * image.height * uint64_t(image.channels);
  if (codec::fitsMemoryBudget(session, bytes, codec::pixelSize(image.width, image.height), &refusal)) return true;
  std::fprintf(stderr, "decode: %s\n", refusal.c_str());
  return false;
}

// Decodes at scale num/denom with the default output colour space (grey or RGB only).
bool decodeScaled(const char* path, unsigned num, unsigned denom, Image* image) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "decode: cannot open %s\n", path);
    return false;
  }
  codec::ErrorManager errors;
  codec::initErrorManager(&errors);
  errors.errorExit = throwingExit;
  codec::DecompressSession session{};
  session.errorManager = &errors;
  bool ok = false;
  try {
    codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
    codec::stdioSource(&session, file);
    codec::readHeader(&session, true);
    session.scaleNum = num;
    session.scaleDenom = denom;
    codec::startDecompress(&session);
    image->width = session.outputWidth;
    image->height = session.outputHeight;
    image->channels = session.outputComponents;
    if (image->channels != 1 && image->channels != 3) {
      std::fprintf(stderr, "decode: %d components per pixel cannot be written\n", image->channels);
    } else if (!fitsBudget(&session, *image)) {
      // refused; the message is written
    } else {
      image->samples.resize(size_t(image->width) * image->height * size_t(image->channels));
      while (session.outputScanline < session.outputHeight) {
        codec::SampleRow row = &image->samples[size_t(session.outputScanline) * image->width * image->channels];
        if (codec::readScanlines(&session, &row, 1) == 0) break;
      }
      ok = codec::finishDecompress(&session);
    }
  } catch (const DecodeFailure&) {
  }
  codec::decompressDestroy(&session);
  std::fclose(file);
  return ok;
}

void writeBytes(std::FILE* out, const void* data, size_t size) { std::fwrite(data, 1, size, out); }

bool writeBmp(std::FILE* out, const Image& image) {
  platform::GlobalHandle bitmap = CreateBitmapBlock(long(image.width), long(image.height), image.channels * 8);
  if (bitmap == nullptr) return false;
  auto* base = static_cast<uint8_t*>(platform::globalLock(bitmap));
  const int bits = image.channels * 8;
  const long stride = BitmapStride(long(image.width), bits);
  uint8_t* pixels = base + kBitmapHeaderSize;
  const size_t paletteSize = image.channels == 1 ? 256 * kBitmapColorEntrySize : 0;
  for (size_t i = 0; i < paletteSize / kBitmapColorEntrySize; ++i)
    pixels[4 * i] = pixels[4 * i + 1] = pixels[4 * i + 2] = uint8_t(i);
  pixels += paletteSize;
  for (uint32_t y = 0; y < image.height; ++y) {
    uint8_t* row = pixels + stride * long(image.height - 1 - y);
    const uint8_t* in = &image.samples[size_t(y) * image.width * image.channels];
    for (uint32_t x = 0; x < image.width; ++x)
      if (image.channels == 1) {
        row[x] = in[x];
      } else {
        row[3 * x] = in[3 * x + 2];
        row[3 * x + 1] = in[3 * x + 1];
        row[3 * x + 2] = in[3 * x];
      }
  }
  const size_t size = platform::globalSize(bitmap);
  const uint32_t fileSize = uint32_t(size + kFileHeaderSize);
  const uint32_t offset = uint32_t(kFileHeaderSize + kBitmapHeaderSize + paletteSize);
  const uint8_t header[kFileHeaderSize] = {'B', 'M', uint8_t(fileSize), uint8_t(fileSize >> 8),
                                            uint8_t(fileSize >> 16), uint8_t(fileSize >> 24), 0, 0, 0, 0,
                                            uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16),
                                            uint8_t(offset >> 24)};
  writeBytes(out, header, sizeof header);
  writeBytes(out, base, size);
  platform::globalUnlock(bitmap);
  platform::globalFree(bitmap);
  return true;
}

// PPM (P6) or PGM (P5); grey images widen to PPM, colour images narrow to PGM by luminance.
void writePnm(std::FILE* out, const Image& image, bool grey) {
  std::fprintf(out, "%s\n%u %u\n%d\n", grey ? "P5" : "P6", image.width, image.height, kMaxSample);
  const size_t pixels = size_t(image.width) * image.height;
  std::vector<uint8_t> data;
  data.reserve(pixels * (grey ? 1 : 3));
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = &image.samples[i * image.channels];
    if (grey && image.channels == 3)
      data.push_back(uint8_t((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000));
    else if (!grey && image.channels == 1)
      data.insert(data.end(), {p[0], p[0], p[0]});
    else
      data.insert(data.end(), p, p + image.channels);
  }
  writeBytes(out, data.data(), data.size());
}

bool endsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

} // namespace

int runDecode(int argc, char** argv) {
  unsigned num = 0;
  unsigned denom = 0;
  std::vector<const char*> paths;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%u/%u", &num, &denom) != 2 || num == 0 || denom == 0) {
        std::fprintf(stderr, "decode: --scale wants M/N with positive M and N\n");
        return 2;
      }
    } else {
      paths.push_back(argv[i]);
    }
  }
  if (paths.size() != 2) {
    std::fprintf(stderr, "usage: quiltkit-cli decode IN OUT.bmp|OUT.ppm|OUT.pgm [--scale M/N]\n");
    return 2;
  }
  const std::string outPath = paths[1];
  const bool bmp = endsWith(outPath, ".bmp");
  const bool ppm = endsWith(outPath, ".ppm");
  const bool pgm = endsWith(outPath, ".pgm");
  if (!bmp && !ppm && !pgm) {
    std::fprintf(stderr, "decode: the output must end in .bmp, .ppm or .pgm\n");
    return 2;
  }

  Image image;
  if (num != 0) {
    if (!decodeScaled(paths[0], num, denom, &image)) return 1;
  } else {
    int blockWidth = 0;
    int blockHeight = 0;
    platform::GlobalHandle bitmap = LoadJpegBitmap(paths[0], &blockWidth, &blockHeight);
    if (bitmap == nullptr) {
      std::fprintf(stderr, "Cannot load image\n");
      return 1;
    }
    image = imageFromBitmap(bitmap);
    platform::globalFree(bitmap);
  }

  std::FILE* out = std::fopen(outPath.c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "decode: cannot create %s\n", outPath.c_str());
    return 1;
  }
  bool ok = true;
  if (bmp)
    ok = writeBmp(out, image);
  else
    writePnm(out, image, pgm);
  ok = std::fclose(out) == 0 && ok;
  if (!ok) std::fprintf(stderr, "decode: cannot write %s\n", outPath.c_str());
  return ok ? 0 : 1;
}

} // namespace cli
