// SPDX-License-Identifier: MIT
// A JPEG file decoded into a packed bitmap.
#include "cli/decoded_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "cli/codec_errors.h"
#include "cli/options.h"
#include "codec/common/memory_budget.h"
#include "codec/decoder/decompress_session.h"
#include "pixels/bitmap_loader.h"
#include "transform/input_file.h"

namespace cli {
namespace {

// Warnings start with this word and the command's name, joined by one space (see the prefix built
// in decodeImage).
constexpr const char* kProgram = "quiltkit-cli"; // start of warning lines, before the command
constexpr int kGreyLevels = 256;                 // entries of a grey bitmap's palette
constexpr int kCmykComponents = 4;               // samples per decoded CMYK pixel

// Assembles four bytes with the lowest first, so the bytes 0x10 0x00 0x00 0x00 give 16.
uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Whether the decoded image fits the session's memory budget; a refusal is explained on stderr.
bool fitsBudget(const char* command, codec::DecompressSession* session, uint32_t width, uint32_t height, int channels) {
  std::string refusal;
  // The product is formed in 64 bits, so 40000 x 30000 x 3 = 3,600,000,000 bytes is kept whole
  // rather than wrapping at 32 bits.
  const uint64_t bytes = uint64_t(width) * height * uint64_t(channels);
  if (codec::fitsMemoryBudget(session, bytes, codec::pixelSize(width, height), &refusal)) return true;
  failure(command, "%s", refusal.c_str());
  return false;
}

// Decodes every row of a started session into the image, bottom row first in memory.
void decodeRows(codec::DecompressSession* session, Image* image) {
  const int components = session->outputComponents;
  // Only CMYK output needs this staging row of four samples per pixel; for every other case it
  // stays empty.
  std::vector<uint8_t> cmyk(components == kCmykComponents ? size_t(image->width) * kCmykComponents : 0);
  while (session->outputScanline < session->outputHeight) {
    // Rows are asked for from the top, and Image::row maps them bottom-up: with height 4, scanline
    // 0 lands at pixels + 3 * stride.
    uint8_t* row = image->row(session->outputScanline);
    // With no staging row, the decoder writes straight into the bitmap row.
    codec::SampleRow target = cmyk.empty() ? row : cmyk.data();
    // A read that yields no row ends the loop early, leaving outputScanline short of outputHeight;
    // decodeImage then reports failure.
    if (codec::readScanlines(session, &target, 1) == 0) break;
    if (components == kCmykComponents)
      pixels::cmykRowToBgr(cmyk.data(), row, image->width);
    else if (components == 3)
      swapRedBlue(row, image->width);
  }
}

// Notes the scale used when M/N is not one of the decoder's (s/B for a
// scaled block of s from 1 to 16 samples, B the image's block size).
void noteScaleUsed(const char* command, unsigned num, unsigned denom, const codec::DecompressSession& session) {
  const uint64_t used = uint64_t(session.minDctHScaled), block = uint64_t(session.blockSize);
  // The cross products compare used/block with num/denom without division: --scale 1/2 on block 8
  // with used 4 gives 8 == 8, so no note.
  if (uint64_t(num) * block == uint64_t(denom) * used) return;
  // Reduces the scale actually used before printing it: used 4 of block 8 has gcd 4 and prints
  // 1/2.
  const uint64_t common = std::gcd(used, block);
  note(command, false,
       "--scale %u/%u is not one of the decoder's scales (n/%d, n from 1 to 16): %llu/%llu used (%u x %u)", num, denom,
       session.blockSize, static_cast<unsigned long long>(used / common),
       static_cast<unsigned long long>(block / common), session.outputWidth, session.outputHeight);
}

} // namespace

bool decodeImage(const char* command, const char* path, const char* outPath, unsigned num, unsigned denom,
                 bool acceptDamaged, Image* image, bool* damaged) {
  if (isDirectory(path)) return failure(command, "%s", directoryText(path).c_str()) == 0;
  std::FILE* file = transform::openInputFile(path);
  if (file == nullptr) return failure(command, "cannot open %s: %s", path, std::strerror(errno)) == 0;
  const std::string prefix = std::string(kProgram) + " " + command; // start of its warning lines
  CliErrorManager errors(prefix.c_str());
  codec::DecompressSession session{};
  session.errorManager = &errors;
  bool ok = false;
  try {
    codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
    codec::stdioSource(&session, file);
    codec::readHeader(&session, true);
    // A num of zero keeps the decoder's own full-size scale.
    if (num != 0) {
      session.scaleNum = num;
      session.scaleDenom = denom;
    }
    session.threads = int(threadCount());
    codec::startDecompress(&session);
    // Runs after startDecompress, since it reports the output size that this call sets.
    if (num != 0) noteScaleUsed(command, num, denom, session);
    // CMYK is converted to blue-green-red, so it takes three channels just as colour does.
    const int components = session.outputComponents, channels = components == 1 ? 1 : 3;
    if (components != 1 && components != 3 && components != kCmykComponents) {
      failure(command, "%d components per pixel cannot be written", components);
    } else if (!fitsBudget(command, &session, session.outputWidth, session.outputHeight, channels)) {
      // refused; the message is written
    } else if (!image->adopt(
                   pixels::createBitmapBlock(long(session.outputWidth), long(session.outputHeight), channels * 8))) {
      failure(command, "not enough memory for the image");
    } else {
      // Each palette entry i gets the level i in its first three bytes; the loop does nothing
      // unless the image is grey.
      for (int i = 0; channels == 1 && i < kGreyLevels; ++i) // the grey palette
        std::memset(image->base + pixels::kBitmapHeaderSize + i * pixels::kBitmapColorEntrySize, i, 3);
      decodeRows(&session, image);
      // The && skips finishDecompress when rows are missing, so a short image is never finished.
      ok = session.outputScanline == session.outputHeight && codec::finishDecompress(&session);
      *damaged = errors.damage != 0;
      // Damage that is not accepted turns a success into false and names outPath as not written.
      if (ok && *damaged && !acceptDamaged) ok = notWritten(command, outPath, true) == 0;
    }
  } catch (const CodecFailure& e) {
    failure(command, "%s: %s", path, e.what());
  }
  // Reached on every path, including after a caught CodecFailure; the session does not close the
  // file, so it is closed here.
  codec::decompressDestroy(&session);
  std::fclose(file);
  return ok;
}

Image::~Image() {
  // A null handle means nothing was adopted.
  if (bitmap == nullptr) return;
  platform::globalUnlock(bitmap);
  platform::globalFree(bitmap);
}

bool Image::adopt(platform::GlobalHandle block) {
  // The handle is kept before locking, so the destructor releases it even when adopt returns
  // false.
  bitmap = block;
  base = static_cast<uint8_t*>(platform::globalLock(block));
  if (base == nullptr) return false;
  width = get32(base + 4);
  height = get32(base + 8);
  const int bits = base[14];
  // Eight bits per pixel give 1 channel; 24 bits give 3.
  channels = bits / 8;
  stride = pixels::bitmapStride(long(width), bits);
  // Grey bitmaps hold a 256-entry palette between the header and the pixels.
  pixels = base + pixels::kBitmapHeaderSize + (channels == 1 ? kGreyLevels * pixels::kBitmapColorEntrySize : 0);
  return true;
}

void swapRedBlue(uint8_t* row, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, row += 3) std::swap(row[0], row[2]);
}

} // namespace cli
