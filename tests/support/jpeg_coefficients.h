// SPDX-License-Identifier: MIT
// Test helpers on the DCT coefficients of JPEG data, as our decoder reads them:
// - CoefImage: the whole-image arrays exactly as readCoefficients gives them
//   (padded to whole MCUs), with the warnings raised and a hook to change the
//   decoding parameters; for decoder tests.
// - JpegCoefficients: the same reading cut to the blocks that cover each
//   component, with the frame's flags, and compared by sameCoefficients; for
//   transform, CLI and encoder tests.
// transcodeInMemory writes a file's coefficients again with our encoder.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "codec/common/types.h"

namespace codec {
struct CompressSession;
struct DecompressSession;
} // namespace codec

namespace testsupport {

using Block = std::array<int16_t, 64>; // one block of coefficients, natural order

// One component's whole-image coefficient array as readCoefficients gave it.
struct CoefComponent {
  int id = 0;                  // component identifier
  int hSampling = 1;           // horizontal sampling factor
  int vSampling = 1;           // vertical sampling factor
  int quantTableNo = 0;        // DQT slot
  uint32_t widthInBlocks = 0;  // blocks covering the component across
  uint32_t heightInBlocks = 0; // blocks covering the component down
  uint32_t arrayWidth = 0;     // array width in blocks, rounded up to whole MCUs
  uint32_t arrayHeight = 0;    // array height in blocks, rounded up to whole MCUs
  // Quantization table, natural order: the one latched at the component's first
  // scan, else (no scan) the slot's table; zeros when there is neither.
  std::array<uint16_t, 64> quant{};
  bool hasQuant = false;     // whether `quant` came from a table
  std::vector<Block> blocks; // arrayWidth * arrayHeight blocks, row-major

  const Block& at(uint32_t row, uint32_t col) const { return blocks[row * arrayWidth + col]; }
  Block& at(uint32_t row, uint32_t col) { return blocks[row * arrayWidth + col]; }
};

struct CoefImage {
  uint32_t width = 0;                    // image width in pixels
  uint32_t height = 0;                   // image height in pixels
  int precision = 8;                     // sample precision
  int blockSize = 8;                     // basic DCT block size
  bool progressive = false;              // SOF2 (or another progressive frame)
  bool arithmetic = false;               // arithmetic coded
  bool baseline = false;                 // SOF0
  std::vector<CoefComponent> components; // the frame's components, in frame order
  std::vector<int> warnings;             // codes of the warnings raised while reading, in order

  int countWarnings(int code) const;
};

// Sizes of the planes of a decode at the file's own sampling (as ffmpegPlanes
// takes them): each component's share of the image, rounded up.
std::vector<std::pair<uint32_t, uint32_t>> nativePlaneSizes(const CoefImage& image);

// Called between readHeader and readCoefficients, to change decoding parameters.
using BeforeRead = std::function<void(codec::DecompressSession*)>;
// Reads the whole datastream; a fatal error throws CodecError (codec_errors.h).
CoefImage readCoefImage(const std::vector<uint8_t>& data, const BeforeRead& beforeRead = {});

struct ComponentCoefficients {
  int id = 0;                  // component identifier
  int hSampling = 0;           // horizontal sampling factor
  int vSampling = 0;           // vertical sampling factor
  int quantSlot = 0;           // quantization table slot
  std::vector<uint16_t> quant; // CoefComponent::quant, natural order; empty when there was no table
  uint32_t widthInBlocks = 0;  // blocks across
  uint32_t heightInBlocks = 0; // blocks down
  std::vector<int16_t> blocks; // widthInBlocks * heightInBlocks * 64, row by row
};

struct JpegCoefficients {
  uint32_t width = 0;                            // image width in pixels
  uint32_t height = 0;                           // image height in pixels
  int precision = 0;                             // sample precision
  int blockSize = 0;                             // DCT block size
  bool progressive = false;                      // progressive frame
  bool arithmetic = false;                       // arithmetic coded
  bool baseline = false;                         // SOF0
  std::vector<ComponentCoefficients> components; // the frame's components, in frame order
};

// readCoefImage without the MCU padding; throws CodecError on a fatal error.
JpegCoefficients readCoefficientsOf(const std::vector<uint8_t>& jpeg);

// The ffmpeg pixel format that keeps the file's own layout (ffmpegPixFmtFor);
// empty when there is none.
std::string ffmpegPixFmtOf(const JpegCoefficients& image);

// Same geometry, component ids, sampling, quantization tables and coefficients.
::testing::AssertionResult sameCoefficients(const JpegCoefficients& a, const JpegCoefficients& b);

struct TranscodeSettings {
  bool optimize = false;    // Huffman tables from the statistics
  bool arithmetic = false;  // arithmetic coding
  bool progressive = false; // the standard progressive script
  // Called after the source's coefficients were read, before they are copied
  // (may change the decoder's records or its coefficient arrays).
  std::function<void(codec::DecompressSession*, codec::BlockArray*)> editSource;
  // Called after copyCriticalParameters and the settings above, before writing.
  std::function<void(codec::CompressSession*)> adjust;
  // Called right after writeCoefficients (e.g. to write markers).
  std::function<void(codec::CompressSession*)> afterStart;
};

// Reads `jpeg`'s coefficients and writes them again with our encoder, in
// memory; throws CodecError on a fatal error.
std::vector<uint8_t> transcodeInMemory(const std::vector<uint8_t>& jpeg, const TranscodeSettings& settings = {});

} // namespace testsupport
