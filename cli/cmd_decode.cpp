// SPDX-License-Identifier: MIT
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
#include <vector>

#include "cli/commands.h"
#include "cli/decoded_image.h"
#include "cli/destination_rules.h"
#include "transform/ending_signals.h"
#include "cli/options.h"
#include "transform/pending_output.h"

namespace cli {
namespace {

constexpr int kFileHeaderSize = 14; // "BM" file header before the packed bitmap
constexpr int kMaxSample = 255;     // PNM maximum sample value
constexpr const char* kName = "decode";
// Luminance of a colour pixel in thousandths (ITU-R BT.601), rounded.
constexpr int kLumaRed = 299, kLumaGreen = 587, kLumaBlue = 114, kLumaScale = 1000, kLumaHalf = 500;

bool writeBytes(std::FILE* out, const void* data, size_t size) { return std::fwrite(data, 1, size, out) == size; }

// The file header and the packed bitmap as it is (grey palette included).
bool writeBmp(std::FILE* out, const Image& image) {
  const size_t size = platform::globalSize(image.bitmap);
  const uint32_t fileSize = uint32_t(size + kFileHeaderSize);
  const uint32_t offset = uint32_t(image.pixels - image.base) + kFileHeaderSize;
  const uint8_t header[kFileHeaderSize] = {
      'B', 'M', uint8_t(fileSize), uint8_t(fileSize >> 8), uint8_t(fileSize >> 16), uint8_t(fileSize >> 24), 0, 0,
      0,   0,   uint8_t(offset),   uint8_t(offset >> 8),   uint8_t(offset >> 16),   uint8_t(offset >> 24)};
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

constexpr Option kDecodeOptionList[] = {
    {"--scale", 0, "M/N", "decode at M/N of the size (the nearest of the decoder's n/8 at or above it)"},
    {"--accept-damaged", 0, nullptr, "write even when the input is damaged (damaged blocks grey)"},
    {"--force", 'f', nullptr, "replace an existing OUT (never the input, never a read-only file)"},
};

} // namespace

const OptionTable kDecodeOptions = kDecodeOptionList;

int runDecode(int argc, char** argv) {
  unsigned num = 0;
  unsigned denom = 0;
  bool acceptDamaged = false;
  bool force = false;
  std::vector<const char*> paths;
  const CommandLine line = parseCommandLine(argc, argv, {kDecodeOptions});
  if (!line.error.empty()) return usageError(kName, "%s", line.error.c_str());
  for (const Argument& argument : line.arguments) {
    if (argument.is("--scale")) {
      char end = 0;
      if (std::sscanf(argument.value, "%u/%u%c", &num, &denom, &end) != 2 || num == 0 || denom == 0)
        return usageError(kName, "--scale wants M/N with positive M and N, not '%s'", argument.value);
    } else if (argument.is("--accept-damaged")) {
      acceptDamaged = true;
    } else if (argument.is("--force")) {
      force = true;
    } else {
      paths.push_back(argument.value);
    }
  }
  if (paths.size() != 2) return usageError(kName, "needs IN and OUT.bmp, OUT.ppm or OUT.pgm");
  const std::string outPath = paths[1];
  const char* out = outPath.c_str();
  const bool bmp = endsWith(outPath, ".bmp");
  const bool ppm = endsWith(outPath, ".ppm");
  const bool pgm = endsWith(outPath, ".pgm");
  if (!bmp && !ppm && !pgm) return usageError(kName, "the output must end in .bmp, .ppm or .pgm");
  if (const DestinationCheck check = checkDestination(outPath, {paths[0]}, force); check.refusal != Refusal::None)
    return failure(kName, "%s", check.text.c_str());
  if (int problem = transform::destinationProblem(out); problem != 0)
    return failure(kName, "cannot write %s: %s", out, transform::outputErrorText(problem).c_str());

  transform::CleanupOnSignals cleanup;
  Image image;
  bool damaged = false;
  if (!decodeImage(kName, paths[0], out, num, denom, acceptDamaged, &image, &damaged)) return 1;
  transform::PendingOutput output;
  std::FILE* file = output.create(out);
  bool ok = file != nullptr && (bmp ? writeBmp(file, image) : writePnm(file, image, pgm)) && output.commit();
  if (!ok)
    return failure(kName, "cannot write %s: %s", out, transform::outputErrorText(errno != 0 ? errno : EIO).c_str());
  if (damaged) note(kName, false, "%s written with the damaged blocks grey", out);
  return 0;
}

} // namespace cli
