// quiltkit-cli decode IN OUT [--scale M/N] [--accept-damaged]: decodes a
// JPEG file to a .bmp, .ppm or .pgm file, at full size or with a scaling
// fraction, into a packed bitmap laid out as the bitmap loader lays it out
// (the only whole-image buffer: a BMP file is that block behind its file
// header, a PNM file is written from it row by row). Like the other writing
// commands it writes nothing when data was lost in the input, unless
// --accept-damaged, and OUT is replaced only by a complete file.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cli/codec_errors.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "codec/common/memory_budget.h"
#include "codec/decoder/decompress_session.h"
#include "gui/bitmap_loader.h"
#include "transform/pending_output.h"

namespace cli {
namespace {

constexpr int kFileHeaderSize = 14;         // "BM" file header before the packed bitmap
constexpr int kMaxSample = 255;             // PNM maximum sample value
constexpr int kGreyLevels = 256;            // entries of a grey bitmap's palette
constexpr int kCmykComponents = 4;          // samples per decoded CMYK pixel
constexpr const char* kName = "decode";
constexpr const char* kPrefix = "quiltkit-cli decode"; // start of its warning lines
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

// Whether the decoded image fits the session's memory budget; a refusal is explained on stderr.
bool fitsBudget(codec::DecompressSession* session, uint32_t width, uint32_t height, int channels) {
  std::string refusal;
  const uint64_t bytes = uint64_t(width) * height * uint64_t(channels);
  if (codec::fitsMemoryBudget(session, bytes, codec::pixelSize(width, height), &refusal)) return true;
  failure(kName, "%s", refusal.c_str());
  return false;
}

// Decodes every row of a started session into the image, bottom row first in memory.
void decodeRows(codec::DecompressSession* session, Image* image) {
  const int components = session->outputComponents;
  std::vector<uint8_t> cmyk(components == kCmykComponents ? size_t(image->width) * kCmykComponents : 0);
  while (session->outputScanline < session->outputHeight) {
    uint8_t* row = image->row(session->outputScanline);
    codec::SampleRow target = cmyk.empty() ? row : cmyk.data();
    if (codec::readScanlines(session, &target, 1) == 0) break;
    if (components == kCmykComponents)
      gui::cmykRowToBgr(cmyk.data(), row, image->width);
    else if (components == 3)
      swapRedBlue(row, image->width);
  }
}

// Decodes at scale num/denom (0/0: full size) with the default output colour
// space into a packed bitmap. False (the reason written) when it fails or,
// unless `acceptDamaged`, when data of the input was lost (*damaged tells).
bool decodeImage(const char* path, const char* outPath, unsigned num, unsigned denom, bool acceptDamaged,
                 Image* image, bool* damaged) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return failure(kName, "cannot open %s: %s", path, std::strerror(errno)) == 0;
  CliErrorManager errors(kPrefix);
  codec::DecompressSession session{};
  session.errorManager = &errors;
  bool ok = false;
  try {
    codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
    codec::stdioSource(&session, file);
    codec::readHeader(&session, true);
    if (num != 0) {
      session.scaleNum = num;
      session.scaleDenom = denom;
    }
    codec::startDecompress(&session);
    const int components = session.outputComponents, channels = components == 1 ? 1 : 3;
    if (components != 1 && components != 3 && components != kCmykComponents) {
      failure(kName, "%d components per pixel cannot be written", components);
    } else if (!fitsBudget(&session, session.outputWidth, session.outputHeight, channels)) {
      // refused; the message is written
    } else if (!image->adopt(gui::CreateBitmapBlock(long(session.outputWidth), long(session.outputHeight), channels * 8))) {
      failure(kName, "not enough memory for the image");
    } else {
      for (int i = 0; channels == 1 && i < kGreyLevels; ++i) // the grey palette
        std::memset(image->base + gui::kBitmapHeaderSize + i * gui::kBitmapColorEntrySize, i, 3);
      decodeRows(&session, image);
      ok = session.outputScanline == session.outputHeight && codec::finishDecompress(&session);
      *damaged = errors.damage != 0;
      if (ok && *damaged && !acceptDamaged) ok = notWritten(kName, outPath, true) == 0;
    }
  } catch (const CodecFailure& e) {
    failure(kName, "%s: %s", path, e.what());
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
  bool acceptDamaged = false;
  std::vector<const char*> paths;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%u/%u", &num, &denom) != 2 || num == 0 || denom == 0)
        return usageError(kName, "--scale wants M/N with positive M and N");
    } else if (std::strcmp(argv[i], "--accept-damaged") == 0) {
      acceptDamaged = true;
    } else {
      paths.push_back(argv[i]);
    }
  }
  if (paths.size() != 2) return usageError(kName, "needs IN and OUT.bmp, OUT.ppm or OUT.pgm");
  const std::string outPath = paths[1];
  const char* out = outPath.c_str();
  const bool bmp = endsWith(outPath, ".bmp");
  const bool ppm = endsWith(outPath, ".ppm");
  const bool pgm = endsWith(outPath, ".pgm");
  if (!bmp && !ppm && !pgm) return usageError(kName, "the output must end in .bmp, .ppm or .pgm");
  if (int problem = transform::destinationProblem(out); problem != 0)
    return failure(kName, "cannot write %s: %s", out, std::strerror(problem));

  Image image;
  bool damaged = false;
  if (!decodeImage(paths[0], out, num, denom, acceptDamaged, &image, &damaged)) return 1;
  transform::PendingOutput output;
  std::FILE* file = output.create(out);
  bool ok = file != nullptr && (bmp ? writeBmp(file, image) : writePnm(file, image, pgm)) && output.commit();
  if (!ok) return failure(kName, "cannot write %s: %s", out, std::strerror(errno != 0 ? errno : EIO));
  if (damaged) note(kName, false, "%s written with the damaged blocks grey", out);
  return 0;
}

} // namespace cli
