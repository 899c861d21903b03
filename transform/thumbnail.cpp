// SPDX-License-Identifier: MIT
// Exif thumbnails made from the image itself: the decoder's DCT scaling
// (1/2, 1/4, 1/8) brings the picture near the thumbnail size, an area mean
// reduces it the rest of the way, and the pixel encoder writes it as a
// baseline JPEG without a JFIF segment.
#include "transform/thumbnail.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "codec/common/error_manager.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_params.h"
#include "codec/encoder/pixel_encoder.h"

namespace transform {

namespace {

constexpr int kThumbnailQuality = 85;     // quality of the thumbnail's quantization tables
constexpr uint32_t kLargestReduction = 8; // the decoder scales by 1/2, 1/4 or 1/8 at most

struct ThumbnailFailure {};

[[noreturn]] void failQuietly(codec::SessionCommon*) { throw ThumbnailFailure{}; }
void ignoreMessage(codec::SessionCommon*, int) {}

// An error manager that throws and says nothing: a thumbnail that cannot be
// made is simply left out.
codec::ErrorManager quietErrors() {
  codec::ErrorManager errors;
  codec::initErrorManager(&errors);
  errors.errorExit = failQuietly;
  errors.emitMessage = ignoreMessage;
  return errors;
}

// Pixels of the reduced picture, rows packed.
struct Picture {
  std::vector<uint8_t> samples; // width * height * channels
  uint32_t width = 0;           // pixels per row
  uint32_t height = 0;          // rows
  int channels = 0;             // 1 (grey) or 3 (R, G, B)
};

// The picture's size fitted into boxWidth x boxHeight, its shape kept;
// never enlarged unless `enlarge`.
void fitSize(uint32_t width, uint32_t height, uint32_t boxWidth, uint32_t boxHeight, bool enlarge, uint32_t* outWidth,
             uint32_t* outHeight) {
  if (!enlarge && width <= boxWidth && height <= boxHeight) {
    *outWidth = width;
    *outHeight = height;
    return;
  }
  const auto scaled = [](uint32_t side, uint32_t to, uint32_t from) {
    return std::max<uint32_t>(1, static_cast<uint32_t>((uint64_t{side} * to + from / 2) / from));
  };
  if (uint64_t{width} * boxHeight >= uint64_t{height} * boxWidth) { // wider than the box: its width fills it
    *outWidth = boxWidth;
    *outHeight = std::min(boxHeight, scaled(height, boxWidth, width));
  } else {
    *outWidth = std::min(boxWidth, scaled(width, boxHeight, height));
    *outHeight = boxHeight;
  }
}

// The largest DCT reduction (8, 4, 2 or 1) that still gives at least width x height.
uint32_t reductionFor(uint32_t imageWidth, uint32_t imageHeight, uint32_t width, uint32_t height) {
  uint32_t denom = kLargestReduction;
  while (denom > 1 && ((imageWidth + denom - 1) / denom < width || (imageHeight + denom - 1) / denom < height))
    denom /= 2;
  return denom;
}

// One source pixel's share of an output pixel along one axis, in units of
// 1/out of a source pixel: output i spans [i * in, (i + 1) * in) in those
// units, source pixel j covers [j * out, (j + 1) * out).
struct Share {
  uint32_t first = 0;            // first source pixel touched
  std::vector<uint32_t> weights; // overlap of each touched pixel
};

std::vector<Share> shares(uint32_t in, uint32_t out) {
  std::vector<Share> result(out);
  for (uint32_t i = 0; i < out; i++) {
    const uint64_t start = uint64_t{i} * in, end = start + in;
    Share& share = result[i];
    share.first = static_cast<uint32_t>(start / out);
    for (uint64_t j = share.first; j * out < end; j++)
      share.weights.push_back(static_cast<uint32_t>(std::min(end, (j + 1) * out) - std::max(start, j * out)));
  }
  return result;
}

// Area means fed one source row at a time: every output pixel averages the
// source area it covers, partly covered pixels weighted by their overlap.
struct AreaReduction {
  AreaReduction(uint32_t inWidth, uint32_t inHeight, uint32_t outWidth, uint32_t outHeight, int channels)
      : across(shares(inWidth, outWidth)),
        targets(inHeight),
        sums(size_t{outWidth} * outHeight * channels),
        rowSums(size_t{outWidth} * channels),
        total(uint64_t{inWidth} * inHeight),
        width(outWidth),
        height(outHeight),
        channels(channels) {
    const std::vector<Share> down = shares(inHeight, outHeight);
    for (uint32_t y = 0; y < outHeight; y++)
      for (size_t dy = 0; dy < down[y].weights.size(); dy++)
        targets[down[y].first + dy].push_back({y, down[y].weights[dy]});
  }

  void addRow(uint32_t sourceRow, const uint8_t* row) {
    const auto n = static_cast<size_t>(channels);
    for (uint32_t x = 0; x < width; x++) {
      const uint8_t* from = row + size_t{across[x].first} * n;
      for (size_t c = 0; c < n; c++) {
        uint64_t sum = 0;
        for (size_t dx = 0; dx < across[x].weights.size(); dx++)
          sum += uint64_t{from[dx * n + c]} * across[x].weights[dx];
        rowSums[x * n + c] = sum;
      }
    }
    for (const auto& [y, weight] : targets[sourceRow])
      for (size_t i = 0; i < rowSums.size(); i++) sums[y * rowSums.size() + i] += rowSums[i] * weight;
  }

  Picture result() const {
    Picture picture{std::vector<uint8_t>(sums.size()), width, height, channels};
    for (size_t i = 0; i < sums.size(); i++) picture.samples[i] = static_cast<uint8_t>((sums[i] + total / 2) / total);
    return picture;
  }

  std::vector<Share> across;                                       // shares of the output columns
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> targets; // per source row: output rows and weights
  std::vector<uint64_t> sums;                                      // weighted sums of the output samples
  std::vector<uint64_t> rowSums;                                   // one source row reduced across
  uint64_t total;                                                  // the weights of one output pixel
  uint32_t width;                                                  // output size
  uint32_t height;
  int channels; // samples per pixel
};

// The size a picture is reduced to: fitted into a box.
struct Box {
  uint32_t width; // the box
  uint32_t height;
  bool enlarge; // a picture smaller than the box fills it too
};

// Decodes at the DCT scale that gives at least the size fitted into `box`
// and reduces row by row; empty when the image cannot be decoded or is not grey or RGB.
Picture decodeReduced(const uint8_t* jpeg, size_t length, Box box) {
  codec::ErrorManager errors = quietErrors();
  codec::DecompressSession session{};
  session.errorManager = &errors;
  Picture picture;
  try {
    codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
    codec::memorySource(&session, jpeg, length);
    codec::readHeader(&session, true);
    uint32_t width = 0, height = 0;
    fitSize(session.imageWidth, session.imageHeight, box.width, box.height, box.enlarge, &width, &height);
    session.scaleNum = 1;
    session.scaleDenom = reductionFor(session.imageWidth, session.imageHeight, width, height);
    codec::startDecompress(&session);
    const int channels = session.outputComponents;
    if (channels == 1 || channels == 3) {
      AreaReduction reduction(session.outputWidth, session.outputHeight, width, height, channels);
      std::vector<uint8_t> samples(size_t{session.outputWidth} * static_cast<size_t>(channels));
      while (session.outputScanline < session.outputHeight) {
        const uint32_t y = session.outputScanline;
        codec::SampleRow row = samples.data();
        if (codec::readScanlines(&session, &row, 1) == 0) break;
        reduction.addRow(y, samples.data());
      }
      codec::finishDecompress(&session);
      picture = reduction.result();
    }
  } catch (const ThumbnailFailure&) {
    picture = {};
  }
  codec::decompressDestroy(&session);
  return picture;
}

// The luma of a pixel (ITU-R BT.601 weights, as JFIF's YCbCr).
double luma(const Picture& picture, uint32_t x, uint32_t y) {
  const uint8_t* p = picture.samples.data() + (size_t{y} * picture.width + x) * static_cast<size_t>(picture.channels);
  return picture.channels == 1 ? p[0] : 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

// A baseline JPEG of the picture, without a JFIF segment.
std::vector<uint8_t> encode(const Picture& picture) {
  codec::ErrorManager errors = quietErrors();
  codec::CompressSession session{};
  session.errorManager = &errors;
  uint8_t* buffer = nullptr;
  size_t size = 0;
  std::vector<uint8_t> out;
  try {
    codec::compressCreate(&session, codec::kLibVersion, sizeof session);
    codec::memoryDestination(&session, &buffer, &size);
    session.imageWidth = picture.width;
    session.imageHeight = picture.height;
    session.inputComponents = picture.channels;
    session.inColorSpace = picture.channels == 1 ? codec::Grayscale : codec::RGB;
    codec::setDefaults(&session);
    codec::setQuality(&session, kThumbnailQuality, true);
    session.writeJfifHeader = false;
    codec::compressPixels(&session, picture.samples.data(),
                          size_t{picture.width} * static_cast<size_t>(picture.channels));
    codec::finishCompress(&session);
    out.assign(buffer, buffer + size);
  } catch (const ThumbnailFailure&) {
    out.clear();
  }
  codec::compressDestroy(&session);
  std::free(buffer);
  return out;
}

} // namespace

std::vector<uint8_t> makeThumbnail(const uint8_t* jpeg, size_t length, uint32_t maxSide) {
  if (jpeg == nullptr || length == 0 || maxSide == 0) return {};
  const Picture picture = decodeReduced(jpeg, length, {maxSide, maxSide, false});
  if (picture.samples.empty()) return {};
  return encode(picture);
}

std::optional<double> thumbnailPsnr(const uint8_t* jpeg, size_t length, const uint8_t* thumbnail,
                                    size_t thumbnailLength) {
  if (jpeg == nullptr || thumbnail == nullptr) return std::nullopt;
  const Picture small = decodeReduced(thumbnail, thumbnailLength, {UINT32_MAX, UINT32_MAX, false});
  if (small.samples.empty()) return std::nullopt;
  const Picture image = decodeReduced(jpeg, length, {small.width, small.height, true});
  if (image.samples.empty()) return std::nullopt;
  // The image fills the thumbnail's middle; cameras fill the rest with bars.
  const uint32_t left = (small.width - image.width) / 2, top = (small.height - image.height) / 2;
  double squares = 0;
  for (uint32_t y = 0; y < image.height; y++)
    for (uint32_t x = 0; x < image.width; x++) {
      const double difference = luma(image, x, y) - luma(small, left + x, top + y);
      squares += difference * difference;
    }
  const double meanSquare = squares / (double(image.width) * image.height);
  return meanSquare == 0 ? kIdenticalPsnr : 10 * std::log10(255.0 * 255.0 / meanSquare);
}

} // namespace transform
