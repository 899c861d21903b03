// Lossless transforms on the DCT-block level: the request record and the
// steps that prepare, adjust and carry out a crop or a drop.
#pragma once

#include <cstdint>

#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_session.h"

namespace transform {

// What a request asks for.
enum TransformKind : int {
  TransformNone = 0, // crop only (the region may be larger than the image)
  TransformDrop = 9, // replace a region of the base by the blocks of a drop image
};

// How an offset counts.
enum OffsetMode : int {
  FromStart = 1, // from the left or top edge
  FromEnd = 2,   // between the region's right (bottom) edge and the image's
};

// One crop or drop request. The caller fills the first group;
// requestTransform fills the rest.
struct TransformRequest {
  TransformKind kind;                   // crop or drop
  uint32_t cropWidth;                   // region width in pixels (drop: the drop image's width)
  int cropWidthMode;                    // always 1: the width is given
  uint32_t cropHeight;                  // region height in pixels (drop: the drop image's height)
  int cropHeightMode;                   // always 1: the height is given
  uint32_t cropX;                       // horizontal offset in pixels
  OffsetMode cropXMode;                 // how cropX counts
  uint32_t cropY;                       // vertical offset in pixels
  OffsetMode cropYMode;                 // how cropY counts
  codec::DecompressSession* dropSource; // drop: session of the drop image, header read
  codec::BlockArray* dropArrays;        // drop: the drop image's coefficient arrays
  int componentCount;                   // set: components of the source (base) image
  codec::BlockArray* workspaceArrays;   // set: arrays receiving a crop, or null
  uint32_t resultWidth;                 // set: output width in pixels
  uint32_t resultHeight;                // set: output height in pixels
  uint32_t xOffsetIMCU;                 // set: where the copy starts, in iMCUs
  uint32_t yOffsetIMCU;
  uint32_t dropWidthIMCU;               // set (drop): iMCUs receiving the drop image's blocks
  uint32_t dropHeightIMCU;
  uint32_t iMCUWidth;                   // set: iMCU size of the source (base) in pixels
  uint32_t iMCUHeight;
};

// Checks the request against the source (header read), aligns it to the
// iMCU grid and prepares the workspace or the drop image. Must run before
// readCoefficients on the source. Failures leave through the error manager.
bool requestTransform(codec::DecompressSession* source, TransformRequest* request);

// Fits the encoder (after copyCriticalParameters) to the result: size,
// sampling of one-component images, merged quantization tables of a drop,
// Exif dimensions. Returns the arrays the encoder must write.
codec::BlockArray* adjustTransformParameters(codec::DecompressSession* source, codec::CompressSession* destination,
                                             codec::BlockArray* sourceArrays, TransformRequest* request);

// Moves the blocks (after writeCoefficients, before finishCompress).
void executeTransform(codec::DecompressSession* source, codec::CompressSession* destination,
                      codec::BlockArray* sourceArrays, const TransformRequest* request);

// Rewrites PixelXDimension and PixelYDimension of the TIFF structure that
// follows an Exif header ("Exif\0\0"); leaves data it does not understand alone.
void updateExifDimensions(uint8_t* data, uint32_t length, uint32_t width, uint32_t height);

// Largest common divisor of two quantizer steps (Euclid); a step paired with 0 gives itself.
uint16_t commonStep(uint16_t a, uint16_t b);

} // namespace transform
