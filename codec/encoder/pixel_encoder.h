// SPDX-License-Identifier: MIT
// The encoder's pixel path for small images held whole in memory (Exif
// thumbnails): colour conversion, downsampling and the forward DCT with
// quantization fill whole-image coefficient arrays, which coefficient writing
// then codes as a baseline sequential stream with the standard tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/encoder/compress_session.h"

namespace codec {

struct ColorConverter {
  // One row of `width` interleaved input pixels into one row of each component's plane.
  void (*convertRow)(CompressSession* session, const Sample* input, SampleRow* output, uint32_t width);
};

struct Downsampler {
  // The padded full-resolution plane of `component` reduced to its sampling factors.
  void (*downsample)(CompressSession* session, const ComponentInfo* component, const Sample* full, uint32_t fullWidth,
                     uint32_t fullHeight, Sample* output);
};

struct ForwardDct {
  // One 8x8 block of samples (rows `stride` apart) transformed and quantized with the component's table.
  void (*transform)(CompressSession* session, const ComponentInfo* component, const Sample* samples, size_t stride,
                    Coef* block);
};

void initColorConverter(CompressSession* session);
void initDownsampler(CompressSession* session);
void initForwardDct(CompressSession* session);

// Starts the output of an image given as rows of 8-bit samples, `stride` bytes
// apart, with inputComponents (1 grey, 3 R G B) samples per pixel; imageWidth,
// imageHeight, inputComponents, inColorSpace and the parameters (setDefaults,
// quality) are set. Codes every block; the caller may write markers, then
// calls finishCompress.
void compressPixels(CompressSession* session, const Sample* pixels, size_t stride);

} // namespace codec
