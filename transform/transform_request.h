// SPDX-License-Identifier: MIT
// Lossless transforms on the DCT-block level: the request record and the
// steps that prepare, adjust and carry out a crop, a drop, an orientation
// transform (with or without a crop) or a grayscale copy.
#pragma once

#include <cstdint>

#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_session.h"
#include "transform/redaction.h"

namespace transform {

// What a request asks for.
enum TransformKind : int {
  TransformNone = 0,       // crop only (the region may be larger than the image)
  TransformFlipH = 1,      // mirror left and right
  TransformFlipV = 2,      // mirror top and bottom
  TransformTranspose = 3,  // mirror across the top-left to bottom-right diagonal
  TransformTransverse = 4, // mirror across the top-right to bottom-left diagonal
  TransformRot90 = 5,      // rotate 90 degrees clockwise
  TransformRot180 = 6,     // rotate 180 degrees
  TransformRot270 = 7,     // rotate 270 degrees clockwise
  TransformDrop = 9,       // replace a region of the base by the blocks of a drop image
  TransformGrayscale = 10, // keep the luminance component only (a crop may go with it)
};

// How the output's axes come from the source's: the output's x axis runs
// along the source's y axis when transposed; a mirrored axis runs backwards.
struct AxisMapping {
  bool transposed; // output x from source y and output y from source x
  bool mirrorX;    // the output's x axis runs against its source axis
  bool mirrorY;    // the output's y axis runs against its source axis
};

// The mapping of an orientation kind (crop, drop and grayscale map nothing).
AxisMapping axisMapping(TransformKind kind);

// Kinds that move blocks to new places (the flips, transposes and rotations).
bool isOrientation(TransformKind kind);

// How an offset counts.
enum OffsetMode : int {
  FromStart = 1, // from the left or top edge
  FromEnd = 2,   // between the region's right (bottom) edge and the image's
};

// One request. The caller fills the first group; requestTransform fills
// the rest. An orientation kind takes the crop fields as a region of its
// output (what is seen upright) when `cropGiven`, else the whole image.
struct TransformRequest {
  TransformKind kind;                   // what is done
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
  bool cropGiven;                       // orientation: the crop fields give a region of the output
  bool perfect;                         // orientation: refuse rather than trim partial edge blocks
  bool rowOutput;                       // orientation: written row by row (writeOrientedRows), no workspace
  int componentCount;                   // set: components of the source (base) image
  codec::BlockArray* workspaceArrays;   // set: arrays receiving a crop, or null
  uint32_t resultWidth;                 // set: output width in pixels
  uint32_t resultHeight;                // set: output height in pixels
  uint32_t xOffsetIMCU;                 // set: where the copy starts, in iMCUs (orientation: along the
  uint32_t yOffsetIMCU;                 //   output's x and y axes; a mirrored axis: where it ends)
  uint32_t dropWidthIMCU;               // set (drop): iMCUs receiving the drop image's blocks
  uint32_t dropHeightIMCU;
  uint32_t iMCUWidth; // set: iMCU size of the source (base) in pixels (orientation:
                      //   of the output, the source's swapped when transposed)
  uint32_t iMCUHeight;
  uint32_t outputX;           // set (orientation): where the output starts in the whole
  uint32_t outputY;           //   transformed image, pixels
  uint32_t trimmedWidth;      // set (orientation): asked-for pixels of the source's right edge left out
  uint32_t trimmedHeight;     // set (orientation): the same at the source's bottom edge
  const Redaction* redaction; // regions of the source filled before the blocks move (any kind but drop), or null
};

// Checks the request against the source (header read), aligns it to the
// iMCU grid and prepares the workspace or the drop image. Must run before
// readCoefficients on the source. Failures leave through the error manager.
bool requestTransform(codec::DecompressSession* source, TransformRequest* request);

// The part of requestTransform for the orientation kinds.
void requestOrientation(codec::DecompressSession* source, TransformRequest* request);

// Fits the encoder (after copyCriticalParameters) to the result: size,
// sampling of one-component images, merged quantization tables of a drop,
// the JFIF segment left out ahead of Exif. Returns the arrays the encoder must write.
codec::BlockArray* adjustTransformParameters(codec::DecompressSession* source, codec::CompressSession* destination,
                                             codec::BlockArray* sourceArrays, TransformRequest* request);

// Moves the blocks (after writeCoefficients, before finishCompress).
void executeTransform(codec::DecompressSession* source, codec::CompressSession* destination,
                      codec::BlockArray* sourceArrays, const TransformRequest* request);

// The part of executeTransform for the orientation kinds.
void orientBlocks(codec::DecompressSession* source, codec::CompressSession* destination,
                  codec::BlockArray* sourceArrays, const TransformRequest* request);

// The same for a request with rowOutput: after writeCoefficients with null
// arrays, feeds the output to the encoder row by row, every pass of its
// coding, straight from the source's arrays (half the memory of a
// workspace); with threads > 1 a second thread moves the blocks of the
// rows ahead of the encoder. With `indexed` (its MCUs indexed:
// codec::startMcuIndex) the rows come from MCUs decoded again for each
// output iMCU row instead, and sourceArrays is not read.
void writeOrientedRows(codec::DecompressSession* source, codec::CompressSession* destination,
                       codec::BlockArray* sourceArrays, const TransformRequest* request, int threads,
                       codec::DecompressSession* indexed = nullptr);

// The redaction's regions (pixels of the source, header read) extended
// outward to the source's iMCU grid and clipped to the image; fails through
// the source session when a region holds no pixel of the image or a
// pixelation cell is below kMinRedactCell.
std::vector<FrameRect> alignRedaction(codec::DecompressSession* source, const Redaction& redaction);

// Fills the redaction's regions in the source's arrays (read whole), every
// block of every component under a region or cell made flat: AC zero, DC the
// fill's level or the mean of the blocks it replaces. Runs before the blocks
// move, so that a crop or a turn of the same pass carries only the fill.
void redactBlocks(codec::DecompressSession* source, codec::BlockArray* sourceArrays, const Redaction& redaction);

// Largest common divisor of two quantizer steps (Euclid); a step paired with 0 gives itself.
uint16_t commonStep(uint16_t a, uint16_t b);

} // namespace transform
