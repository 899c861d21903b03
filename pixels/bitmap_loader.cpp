// SPDX-License-Identifier: MIT
// The JPEG-to-bitmap loader: the program's only decoding to pixels.
#include "pixels/bitmap_loader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "codec/common/error_manager.h"
#include "codec/common/memory_budget.h"
#include "codec/common/memory_manager.h"
#include "codec/common/messages.h"
#include "codec/decoder/decompress_session.h"

namespace pixels {

namespace {

constexpr const char* kUnsupportedSpace = "Unsupported output color space";
constexpr const char* kNoBitmap = "Failed to create a DIB Handle";
constexpr const char* kTooLarge = "Image is too large";
constexpr int kGreyLevels = 256;               // entries of the grey palette
constexpr int kFullColorBits = 24;             // bits per pixel of colour bitmaps
constexpr int kGreyBits = 8;                   // bits per pixel of grey bitmaps
constexpr int kCmykComponents = 4;             // samples per decoded CMYK pixel
constexpr int kInkScale = 255;                 // full scale of an ink value
constexpr int kFirstPaintScales[] = {8, 4, 2}; // DCT scales the decoder offers below full size, coarsest first

// Thrown by the loader's errorExit (and by a cancelled fill) back to loadBitmap.
struct LoaderAbort {};

// The loader's error record; the recovery point is the catch in loadBitmap.
struct LoaderErrorManager : codec::ErrorManager {
  void (*shown)(codec::SessionCommon*, int) = nullptr; // the standard emitMessage, which shows warnings
  std::string* damage = nullptr;                       // where the first warning about lost data goes
  const std::atomic<bool>* cancel = nullptr;           // the caller's request to stop, or null
  bool (*fill)(codec::DecompressSession*) = nullptr;   // the file source's own buffer filling
  bool cancelled = false;                              // the load stopped on request
};

// Fills the input buffer unless the load was cancelled; then leaves the
// decoder through the loader's recovery point.
bool cancellableFill(codec::DecompressSession* session) {
  auto* errors = static_cast<LoaderErrorManager*>(session->errorManager);
  if (errors->cancel->load(std::memory_order_relaxed)) {
    errors->cancelled = true;
    throw LoaderAbort{};
  }
  return errors->fill(session);
}

// Warnings are shown as before; the first that means lost data is kept.
void loaderEmitMessage(codec::SessionCommon* session, int level) {
  auto* errors = static_cast<LoaderErrorManager*>(session->errorManager);
  errors->shown(session, level);
  if (level < 0 && errors->damage != nullptr && errors->damage->empty() && codec::warningLosesData(errors->msgCode)) {
    char text[codec::kMsgBufferSize];
    errors->formatMessage(session, text);
    *errors->damage = text;
  }
}

[[noreturn]] void loaderErrorExit(codec::SessionCommon* session) {
  auto* decoder = reinterpret_cast<codec::DecompressSession*>(session);
  std::string refused = codec::arraysRefusedText(session, codec::pixelSize(decoder->imageWidth, decoder->imageHeight));
  if (refused.empty())
    session->errorManager->outputMessage(session);
  else
    std::fprintf(stderr, "%s\n", refused.c_str());
  throw LoaderAbort{};
}

void put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

int roundDepth(int bits) { return bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : kFullColorBits; }

int colorEntries(int bits) { return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? kGreyLevels : 0; }

// Whether the bitmap, with what the session already holds, fits the
// session's memory budget ("JPEGMEM" or the default); a refusal is explained
// on the standard error stream before anything is allocated.
bool bitmapFitsBudget(codec::DecompressSession* session, int bits) {
  const uint64_t bytes = kBitmapHeaderSize + uint64_t(colorEntries(bits)) * kBitmapColorEntrySize +
                         uint64_t(bitmapStride(long(session->outputWidth), bits)) * session->outputHeight;
  std::string refusal;
  if (codec::fitsMemoryBudget(session, bytes, codec::pixelSize(session->outputWidth, session->outputHeight), &refusal))
    return true;
  std::fprintf(stderr, "%s\n", refusal.c_str());
  return false;
}

// Bitmap bits per pixel for an output colour space; 0 when the loader cannot show it.
int bitsFor(codec::ColorSpace space) {
  switch (space) {
    case codec::Grayscale: return kGreyBits;
    case codec::RGB:
    case codec::CMYK: return kFullColorBits;
    default: return 0;
  }
}

// Writes one decoded R, G, B row as blue, green, red.
void rgbRowToBgr(const uint8_t* rgb, uint8_t* bgr, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, rgb += 3, bgr += 3) {
    bgr[0] = rgb[2];
    bgr[1] = rgb[1];
    bgr[2] = rgb[0];
  }
}

// Decodes every scanline into the locked bitmap, bottom row first in memory.
// Grey rows are decoded in place; colour rows go through one row buffer
// (it stays in the cache) and reach the bitmap converted, so that every
// bitmap row is written once.
void decodeRows(codec::DecompressSession* session, uint8_t* pixels, long stride) {
  const int components = session->outputComponents;
  uint8_t* decoded = nullptr;
  if (components != 1)
    decoded = static_cast<uint8_t*>(
        session->memory->allocLarge(session, codec::kPoolImage, size_t(session->outputWidth) * size_t(components)));
  uint8_t* dest = pixels + stride * long(session->outputHeight - 1);
  while (session->outputScanline < session->outputHeight) {
    codec::SampleRow row = decoded != nullptr ? decoded : dest;
    if (codec::readScanlines(session, &row, 1) == 0) break; // a suspending source: nothing more comes
    if (components == kCmykComponents)
      cmykRowToBgr(decoded, dest, session->outputWidth);
    else if (components == 3)
      rgbRowToBgr(decoded, dest, session->outputWidth);
    dest -= stride;
  }
}

// Decodes a started session into a new bitmap of `bits` per pixel, which
// the result keeps when every row came.
void decodeBitmap(codec::DecompressSession* session, int bits, BitmapLoadResult* result) {
  platform::GlobalHandle& bitmap = result->bitmap;
  bitmap = createBitmapBlock(long(session->outputWidth), long(session->outputHeight), bits);
  auto* base = static_cast<uint8_t*>(platform::globalLock(bitmap));
  if (base == nullptr) {
    platform::globalFree(bitmap);
    bitmap = nullptr;
    result->failure = kNoBitmap;
    return;
  }
  uint8_t* pixels = base + kBitmapHeaderSize;
  if (bits == kGreyBits) {
    result->blockWidth = result->blockHeight = session->blockSize;
    for (int i = 0; i < kGreyLevels; ++i, pixels += kBitmapColorEntrySize)
      pixels[0] = pixels[1] = pixels[2] = uint8_t(i);
  }
  decodeRows(session, pixels, bitmapStride(long(session->outputWidth), bits));
  if (session->outputScanline < session->outputHeight) { // the source gave out before the last row
    platform::globalUnlock(bitmap);
    platform::globalFree(bitmap);
    bitmap = nullptr;
  } else {
    codec::finishDecompress(session); // may leave through the recovery point, the bitmap locked
    platform::globalUnlock(bitmap);
  }
}

} // namespace

void cmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, cmyk += kCmykComponents, bgr += 3) {
    const int k = cmyk[3];
    bgr[0] = uint8_t(cmyk[2] * k / kInkScale);
    bgr[1] = uint8_t(cmyk[1] * k / kInkScale);
    bgr[2] = uint8_t(cmyk[0] * k / kInkScale);
  }
}

platform::GlobalHandle createBitmapBlock(long width, long height, int bits) {
  bits = roundDepth(bits);
  const int entries = colorEntries(bits);
  const long stride = bitmapStride(width, bits);
  const size_t imageSize = size_t(stride) * size_t(height);
  platform::GlobalHandle handle =
      platform::globalAllocZeroed(kBitmapHeaderSize + size_t(entries) * kBitmapColorEntrySize + imageSize);
  auto* header = static_cast<uint8_t*>(platform::globalLock(handle));
  if (header == nullptr) {
    platform::globalFree(handle);
    return nullptr;
  }
  put32(header, kBitmapHeaderSize);
  put32(header + 4, uint32_t(width));
  put32(header + 8, uint32_t(height)); // positive: rows bottom-up
  put16(header + 12, 1);               // planes
  put16(header + 14, uint32_t(bits));
  put32(header + 16, 0); // uncompressed
  put32(header + 20, uint32_t(imageSize));
  // Resolutions, colours used and important colours stay 0.
  platform::globalUnlock(handle);
  return handle;
}

int firstPaintScale(int width, int height, int roomWidth, int roomHeight) {
  if (roomWidth < 1 || roomHeight < 1 || width < 1 || height < 1) return 1;
  // The zoom that fits the whole image into the room.
  const double zoom = std::min(double(roomWidth) / width, double(roomHeight) / height);
  for (int scale : kFirstPaintScales)
    if (zoom * scale <= 1.0) return scale;
  return 1;
}

int loadThreads() { return int(std::max(1u, std::thread::hardware_concurrency())); }

BitmapLoadResult loadBitmap(const char* path, const BitmapLoadRequest& request) {
  BitmapLoadResult result;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return result;

  LoaderErrorManager errors;
  codec::initErrorManager(&errors);
  errors.errorExit = loaderErrorExit;
  errors.shown = errors.emitMessage;
  errors.emitMessage = loaderEmitMessage;
  errors.damage = &result.damage;
  errors.cancel = request.cancel;
  codec::DecompressSession session{};
  session.errorManager = &errors;
  platform::GlobalHandle& bitmap = result.bitmap;
  try {
    codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
    codec::stdioSource(&session, file);
    if (request.cancel != nullptr) {
      errors.fill = session.source->fillInputBuffer;
      session.source->fillInputBuffer = cancellableFill;
    }
    codec::readHeader(&session, true);
    const int scale =
        firstPaintScale(int(session.imageWidth), int(session.imageHeight), request.roomWidth, request.roomHeight);
    if (scale > 1 && session.blockSize % scale == 0) { // a whole number of samples per scaled block
      session.scaleNum = 1;
      session.scaleDenom = uint32_t(scale);
      result.scale = scale;
    }
    session.threads = request.threads;
    codec::startDecompress(&session);
    result.imageWidth = int(session.imageWidth);
    result.imageHeight = int(session.imageHeight);
    result.blockWidth = session.blockSize * session.maxHSampling;
    result.blockHeight = session.blockSize * session.maxVSampling;

    const int bits = bitsFor(session.outColorSpace);
    if (bits == 0)
      result.failure = kUnsupportedSpace;
    else if (!bitmapFitsBudget(&session, bits))
      result.failure = kTooLarge;
    else
      decodeBitmap(&session, bits, &result);
  } catch (const LoaderAbort&) {
    if (bitmap != nullptr) {
      platform::globalUnlock(bitmap);
      if (session.outputScanline < session.outputHeight || errors.cancelled) {
        platform::globalFree(bitmap);
        bitmap = nullptr;
      }
    }
  }
  codec::decompressDestroy(&session);
  std::fclose(file);
  // The decoder's whole-image arrays exceed the budget.
  if (errors.msgCode == codec::kNoBackingStore && !errors.cancelled) result.failure = kTooLarge;
  return result;
}

std::optional<platform::Message> failureMessage(const BitmapLoadResult& result) {
  if (result.failure.empty()) return std::nullopt;
  return platform::Message{result.failure, kLoadErrorCaption, platform::MessageIcon::Warning};
}

platform::GlobalHandle LoadJpegBitmap(const char* path, int* blockWidth, int* blockHeight, std::string* damage,
                                      std::string* failure) {
  BitmapLoadResult result = loadBitmap(path, {});
  if (result.imageWidth > 0) { // the decoder started
    *blockWidth = result.blockWidth;
    *blockHeight = result.blockHeight;
  }
  if (damage != nullptr) *damage = result.damage;
  if (failure != nullptr) *failure = result.failure;
  return result.bitmap;
}

} // namespace pixels
