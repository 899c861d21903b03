// SPDX-License-Identifier: MIT
// Downsampling of full-resolution planes to each component's sampling
// factors (T.81 A.1.1): every output sample is the rounded mean of the box of
// maxH / h by maxV / v input samples it covers; 1 x 1 boxes copy.
#include <cstring>

#include "codec/common/memory_manager.h"
#include "codec/encoder/pixel_encoder.h"

namespace codec {

namespace {

void downsampleBoxes(CompressSession* session, const ComponentInfo* component, const Sample* full, uint32_t fullWidth,
                     uint32_t fullHeight, Sample* output) {
  const uint32_t boxWidth = static_cast<uint32_t>(session->maxHSampling / component->hSampling);
  const uint32_t boxHeight = static_cast<uint32_t>(session->maxVSampling / component->vSampling);
  const uint32_t width = fullWidth / boxWidth, height = fullHeight / boxHeight;
  if (boxWidth == 1 && boxHeight == 1) {
    std::memcpy(output, full, size_t{fullWidth} * fullHeight);
    return;
  }
  const uint32_t count = boxWidth * boxHeight;
  for (uint32_t y = 0; y < height; y++) {
    for (uint32_t x = 0; x < width; x++) {
      uint32_t sum = count / 2; // rounds the mean
      for (uint32_t dy = 0; dy < boxHeight; dy++) {
        const Sample* row = full + size_t{y * boxHeight + dy} * fullWidth + size_t{x} * boxWidth;
        for (uint32_t dx = 0; dx < boxWidth; dx++) sum += row[dx];
      }
      output[size_t{y} * width + x] = static_cast<Sample>(sum / count);
    }
  }
}

} // namespace

void initDownsampler(CompressSession* session) {
  auto* self = static_cast<Downsampler*>(session->memory->allocSmall(session, kPoolImage, sizeof(Downsampler)));
  self->downsample = downsampleBoxes;
  session->downsampler = self;
}

} // namespace codec
