// SPDX-License-Identifier: MIT
// Encoding a region of a packed bitmap as JPEG through the codec's pixel encoder.
#include "pixels/bitmap_encoder.h"

#include <algorithm>
#include <cstdlib>

#include "codec/common/error_manager.h"
#include "codec/common/data_source.h"
#include "codec/encoder/compress_params.h"
#include "codec/encoder/pixel_encoder.h"
#include "pixels/bitmap_borders.h"

namespace pixels {

namespace {

constexpr int kRed = 2, kGreen = 1, kBlue = 0; // sample offsets in the bitmap's blue-green-red pixels
constexpr int kColourChannels = 3;             // R, G, B into the encoder

// Thrown by the error manager; the codec's message is in it.
struct EncodingFailure {
  std::string message; // the formatted text
};

[[noreturn]] void throwFailure(codec::SessionCommon* session) {
  char text[codec::kMsgBufferSize];
  session->errorManager->formatMessage(session, text);
  throw EncodingFailure{text};
}
void ignoreMessage(codec::SessionCommon*, int) {}

// The region's pixels top row first, packed: grey samples, or R, G, B.
std::vector<uint8_t> regionSamples(const transform::PixelRows& rows, const transform::FrameRect& r, int channels) {
  std::vector<uint8_t> samples(size_t(r.width) * size_t(r.height) * size_t(channels));
  uint8_t* out = samples.data();
  for (int y = r.y; y < r.y + r.height; ++y) {
    const uint8_t* p = rows.row(uint32_t(y)) + ptrdiff_t(r.x) * rows.channels;
    for (int x = 0; x < r.width; ++x, p += rows.channels) {
      if (channels == 1) {
        *out++ = p[0];
      } else {
        *out++ = p[kRed];
        *out++ = p[kGreen];
        *out++ = p[kBlue];
      }
    }
  }
  return samples;
}

} // namespace

PixelEncoding encodeBitmapRegion(const uint8_t* packed, const transform::FrameRect& region, int quality) {
  PixelEncoding result;
  transform::PixelRows rows;
  if (!bitmapPixelRows(packed, &rows) || rows.channels == 2) {
    result.failure = "the image's pixels are of a form that cannot be encoded";
    return result;
  }
  // The region inside the bitmap.
  const int64_t left = std::max<int64_t>(region.x, 0), top = std::max<int64_t>(region.y, 0);
  const int64_t right = std::min<int64_t>(int64_t{region.x} + region.width, rows.width);
  const int64_t bottom = std::min<int64_t>(int64_t{region.y} + region.height, rows.height);
  if (right <= left || bottom <= top) {
    result.failure = "the frame holds no pixel of the image";
    return result;
  }
  const transform::FrameRect r{int(left), int(top), int(right - left), int(bottom - top)};
  const int channels = rows.channels == 1 ? 1 : kColourChannels;
  const std::vector<uint8_t> samples = regionSamples(rows, r, channels);

  codec::ErrorManager errors;
  codec::initErrorManager(&errors);
  errors.errorExit = throwFailure;
  errors.emitMessage = ignoreMessage;
  codec::CompressSession session{};
  session.errorManager = &errors;
  uint8_t* buffer = nullptr;
  size_t size = 0;
  try {
    codec::compressCreate(&session, codec::kLibVersion, sizeof session);
    codec::memoryDestination(&session, &buffer, &size);
    session.imageWidth = uint32_t(r.width);
    session.imageHeight = uint32_t(r.height);
    session.inputComponents = channels;
    session.inColorSpace = channels == 1 ? codec::Grayscale : codec::RGB;
    codec::setDefaults(&session);
    for (int ci = 0; ci < session.componentCount; ++ci) // every component at full resolution
      session.components[ci].hSampling = session.components[ci].vSampling = 1;
    codec::setQuality(&session, std::clamp(quality, kMinQuality, kMaxQuality), true);
    session.optimizeCoding = true; // tables made for this image: smaller at no cost to the pixels
    codec::compressPixels(&session, samples.data(), size_t(r.width) * size_t(channels));
    codec::finishCompress(&session);
    result.jpeg.assign(buffer, buffer + size);
  } catch (const EncodingFailure& failure) {
    result.jpeg.clear();
    result.failure = failure.message;
  }
  codec::compressDestroy(&session);
  std::free(buffer);
  return result;
}

} // namespace pixels
