// quiltkit-cli decode IN OUT [--scale M/N]: decodes a JPEG file to a .bmp,
// .ppm or .pgm file, through the bitmap loader or, with --scale, through the
// decoder with a scaling fraction. The packed bitmap is the only whole-image
// buffer: a BMP file is that block behind its file header, a PNM file is
// written from it row by row.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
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
constexpr int kGreyLevels = 256;            // entries of a grey bitmap's palette
// Luminance of a colour pixel in thousandths (ITU-R BT.601), rounded.
constexpr int kLumaRed = 299, kLumaGreen = 587, kLumaBlue = 114, kLumaScale = 1000, kLumaHalf = 500;

uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void swapRedBlue(uint8_t* row, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, row += 3) std::swap(row[0], row[2]);
}

// A decoded image held as a packed bitmap (bottom-up rows, 8-bit grey or
// 24-bit blue-green-red): the only whole-image buffer of the command.
struct Image {
  platform::GlobalHandle bitmap = nullptr; // owned; freed by the destructor
  uint8_t* base = nullptr;                 // the locked block
  uint32_t width = 0;                      // pixels per row
  uint32_t height = 0;                     // rows
  int channels = 0;                        // 1 (grey) or 3 (blue, green, red)
  long stride = 0;                         // bytes per bitmap row
  uint8_t* pixels = nullptr;               // first byte of the bottom row

  Image() = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image() {
    if (bitmap == nullptr) return;
    platform::globalUnlock(bitmap);
    platform::globalFree(bitmap);
  }

  // Takes over a bitmap made by the loader or by gui::CreateBitmapBlock; false if it cannot be locked.
  bool adopt(platform::GlobalHandle block) {
    bitmap = block;
    base = static_cast<uint8_t*>(platform::globalLock(block));
    if (base == nullptr) return false;
    width = get32(base + 4);
    height = get32(base + 8);
    const int bits = base[14];
    channels = bits / 8;
    stride = gui::BitmapStride(long(width), bits);
    pixels = base + gui::kBitmapHeaderSize + (channels == 1 ? kGreyLevels * gui::kBitmapColorEntrySize : 0);
    return true;
  }

  // Image row y counted from the top.
  uint8_t* row(uint32_t y) const { return pixels + stride * long(height - 1 - y); }
};

struct DecodeFailure {};

[[noreturn]] void throwingExit(codec::SessionCommon* session) {
  session->errorManager->outputMessage(session);
  throw DecodeFailure{};
}

// Whether the decoded image fits the session's memory budget; a refusal is explained on stderr.
bool fitsBudget(codec::DecompressSession* session, uint32_t width, uint32_t height, int channels) {
  std::string refusal;
  const uint64_t bytes = uint64_t(width) * height * uint64_t(channels);
  if (codec::fitsMemoryBudget(session, bytes, codec::pixelSize(width, height), &refusal)) return true;
  std::fprintf(stderr, "decode: %s\n", refusal.c_str());
  return false;
}

// Decodes at scale num/denom with the default output colour space (grey or RGB
// only) straight into a packed bitmap, as the loader lays it out.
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
    const int channels = session.outputComponents;
    if (channels != 1 && channels != 3) {
      std::fprintf(stderr, "decode: %d components per pixel cannot be written\n", channels);
    } else if (!fitsBudget(&session, session.outputWidth, session.outputHeight, channels)) {
      // refused; the message is written
    } else if (!image->adopt(gui::CreateBitmapBlock(long(session.outputWidth), long(session.outputHeight), channels * 8))) {
      std::fprintf(stderr, "decode: not enough memory for the image\n");
    } else {
      for (int i = 0; channels == 1 && i < kGreyLevels; ++i) // the grey palette
        std::memset(image->base + gui::kBitmapHeaderSize + i * gui::kBitmapColorEntrySize, i, 3);
      while (session.outputScanline < session.outputHeight) {
        codec::SampleRow row = image->row(session.outputScanline);
        if (codec::readScanlines(&session, &row, 1) == 0) break;
        if (channels == 3) swapRedBlue(row, image->width);
      }
      ok = codec::finishDecompress(&session);
    }
  } catch (const DecodeFailure&) {
  }
  codec::decompressDestroy(&session);
  std::fclose(file);
  return ok;
}

bool writeBytes(std::FILE* out, const void* data, size_t size) { return std::fwrite(data, 1, size, out) == size; }

// The file header and the packed bitmap as it is (grey palette included).
bool writeBmp(std::FILE* out, const Image& image) {
  const size_t size = platform::globalSize(image.bitmap);
  const uint32_t fileSize = uint32_t(size + kFileHeaderSize);
  const uint32_t offset = uint32_t(image.pixels - image.base) + kFileHeaderSize;
  const uint8_t header[kFileHeaderSize] = {'B', 'M', uint8_t(fileSize), uint8_t(fileSize >> 8),
                                            uint8_t(fileSize >> 16), uint8_t(fileSize >> 24), 0, 0, 0, 0,
                                            uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16),
                                            uint8_t(offset >> 24)};
  return writeBytes(out, header, sizeof header) && writeBytes(out, image.base, size);
}

// One bitmap row as PNM samples: R, G, B (grey widened) or grey (colour narrowed by luminance).
void pnmRow(const Image& image, const uint8_t* in, bool grey, uint8_t* out) {
  const uint32_t width = image.width;
  if (grey && image.channels == 3) {
    for (uint32_t x = 0; x < width; ++x, in += 3)
      out[x] = uint8_t((kLumaBlue * in[0] + kLumaGreen * in[1] + kLumaRed * in[2] + kLumaHalf) / kLumaScale);
  } else if (grey) {
    std::memcpy(out, in, width);
  } else if (image.channels == 1) {
    for (uint32_t x = 0; x < width; ++x, out += 3) out[0] = out[1] = out[2] = in[x];
  } else {
    std::memcpy(out, in, size_t(width) * 3);
    swapRedBlue(out, width);
  }
}

// PPM (P6) or PGM (P5), written row by row from the bitmap.
bool writePnm(std::FILE* out, const Image& image, bool grey) {
  std::fprintf(out, "%s\n%u %u\n%d\n", grey ? "P5" : "P6", image.width, image.height, kMaxSample);
  std::vector<uint8_t> row(size_t(image.width) * (grey ? 1 : 3));
  bool ok = true;
  for (uint32_t y = 0; y < image.height && ok; ++y) {
    pnmRow(image, image.row(y), grey, row.data());
    ok = writeBytes(out, row.data(), row.size());
  }
  return ok;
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
    platform::GlobalHandle bitmap = gui::LoadJpegBitmap(paths[0], &blockWidth, &blockHeight);
    if (bitmap == nullptr || !image.adopt(bitmap)) {
      std::fprintf(stderr, "Cannot load image\n");
      return 1;
    }
  }

  std::FILE* out = std::fopen(outPath.c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "decode: cannot create %s\n", outPath.c_str());
    return 1;
  }
  bool ok = bmp ? writeBmp(out, image) : writePnm(out, image, pgm);
  ok = std::fclose(out) == 0 && ok;
  if (!ok) std::fprintf(stderr, "decode: cannot write %s\n", outPath.c_str());
  return ok ? 0 : 1;
}

} // namespace cli
