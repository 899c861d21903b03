// SPDX-License-Identifier: MIT
// Control of the pixel path for images held whole in memory: input rows are
// colour converted into full-resolution planes padded to whole MCUs by
// repeating the last column and row, downsampled, and transformed block by
// block into whole-image coefficient arrays that coefficient writing codes.
#include <algorithm>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/encoder/compress_params.h"
#include "codec/encoder/pixel_encoder.h"

namespace codec {

namespace {

// One component's downsampled plane.
struct Plane {
  Sample* samples; // rows of `width` samples
  uint32_t width;  // a multiple of the block size
  uint32_t height; // a multiple of the block size
};

// The input converted into one full-resolution plane per component, each
// paddedWidth x paddedHeight, the edges repeated into the padding.
void convertInput(CompressSession* session, const Sample* pixels, size_t stride, Sample** full, uint32_t paddedWidth,
                  uint32_t paddedHeight) {
  SampleRow rows[kMaxComponents];
  for (uint32_t y = 0; y < paddedHeight; y++) {
    const uint32_t from = std::min(y, session->imageHeight - 1);
    for (int ci = 0; ci < session->componentCount; ci++) rows[ci] = full[ci] + size_t{y} * paddedWidth;
    if (y != from) {
      for (int ci = 0; ci < session->componentCount; ci++)
        std::copy(full[ci] + size_t{from} * paddedWidth, full[ci] + size_t{from + 1} * paddedWidth, rows[ci]);
      continue;
    }
    session->colorConverter->convertRow(session, pixels + y * stride, rows, session->imageWidth);
    for (int ci = 0; ci < session->componentCount; ci++)
      std::fill(rows[ci] + session->imageWidth, rows[ci] + paddedWidth, rows[ci][session->imageWidth - 1]);
  }
}

// Every block of a plane into its whole-image array.
void transformPlane(CompressSession* session, const ComponentInfo* component, const Plane& plane, BlockArray array) {
  const uint32_t blockRows = plane.height / kDctSize, blockColumns = plane.width / kDctSize;
  for (uint32_t by = 0; by < blockRows; by++) {
    BlockRow row = session->memory->accessVirtBlockArray(session, array, by, 1, true)[0];
    const Sample* top = plane.samples + size_t{by} * kDctSize * plane.width;
    for (uint32_t bx = 0; bx < blockColumns; bx++)
      session->fdct->transform(session, component, top + size_t{bx} * kDctSize, plane.width, row[bx]);
  }
}

} // namespace

void compressPixels(CompressSession* session, const Sample* pixels, size_t stride) {
  requireState(session, kCStateStart);
  if (session->imageWidth == 0 || session->imageHeight == 0) fatal(session, kEmptyImage);
  session->jpegWidth = session->imageWidth;
  session->jpegHeight = session->imageHeight;
  session->minDctHScaled = session->minDctVScaled = kDctSize;
  int maxH = 1, maxV = 1;
  for (int ci = 0; ci < session->componentCount; ci++) {
    maxH = std::max(maxH, session->components[ci].hSampling);
    maxV = std::max(maxV, session->components[ci].vSampling);
  }
  session->maxHSampling = maxH;
  session->maxVSampling = maxV;
  const auto paddedWidth = static_cast<uint32_t>(roundUp(static_cast<int32_t>(session->imageWidth), maxH * kDctSize));
  const auto paddedHeight = static_cast<uint32_t>(roundUp(static_cast<int32_t>(session->imageHeight), maxV * kDctSize));
  initColorConverter(session);
  initDownsampler(session);
  initForwardDct(session);

  Sample* full[kMaxComponents];
  Plane planes[kMaxComponents];
  auto* arrays =
      static_cast<BlockArray*>(session->memory->allocSmall(session, kPoolImage, sizeof(BlockArray) * kMaxComponents));
  for (int ci = 0; ci < session->componentCount; ci++) {
    const ComponentInfo& comp = session->components[ci];
    full[ci] =
        static_cast<Sample*>(session->memory->allocLarge(session, kPoolImage, size_t{paddedWidth} * paddedHeight));
    Plane& plane = planes[ci];
    plane.width = paddedWidth / static_cast<uint32_t>(maxH / comp.hSampling);
    plane.height = paddedHeight / static_cast<uint32_t>(maxV / comp.vSampling);
    plane.samples =
        static_cast<Sample*>(session->memory->allocLarge(session, kPoolImage, size_t{plane.width} * plane.height));
    arrays[ci] = session->memory->requestVirtBlockArray(session, kPoolImage, false, plane.width / kDctSize,
                                                        plane.height / kDctSize, static_cast<uint32_t>(comp.vSampling));
  }
  convertInput(session, pixels, stride, full, paddedWidth, paddedHeight);
  writeCoefficients(session, arrays);
  for (int ci = 0; ci < session->componentCount; ci++) {
    const ComponentInfo* comp = &session->components[ci];
    session->downsampler->downsample(session, comp, full[ci], paddedWidth, paddedHeight, planes[ci].samples);
    transformPlane(session, comp, planes[ci], arrays[ci]);
  }
}

} // namespace codec
