// SPDX-License-Identifier: MIT
// Basic codec types shared by encoder and decoder sessions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codec {

constexpr int kLibVersion = 90;           // version code callers pass to create
constexpr int kDctSize = 8;               // basic block edge of T.81
constexpr int kDctSize2 = 64;             // coefficients per CoefBlock
constexpr int kNumQuantTables = 4;        // DQT slots 0..3
constexpr int kNumHuffTables = 4;         // DHT slots 0..3 per class
constexpr int kNumArithTables = 16;       // DAC conditioning slots 0..15
constexpr int kMaxCompsInScan = 4;        // T.81 B.2.3: at most 4 components per scan
constexpr int kMaxComponents = 10;        // components a frame may carry here
constexpr int kMaxBlocksInMcu = 10;       // T.81 B.2.3: at most 10 blocks per MCU
constexpr int kMaxSampling = 4;           // largest sampling factor (T.81 B.2.2)
constexpr int kMaxSampleValue = 255;      // 8-bit samples
constexpr int kCenterSample = 128;        // level shift of 8-bit samples
constexpr uint32_t kMaxDimension = 65500; // largest image edge accepted

using Sample = uint8_t;            // one 8-bit image sample
using Coef = int16_t;              // one quantized DCT coefficient
using CoefBlock = Coef[kDctSize2]; // 64 coefficients in natural order
using SampleRow = Sample*;         // one row of samples
using SampleRows = SampleRow*;     // table of row pointers (2-D sample array)
using BlockRow = CoefBlock*;       // one row of blocks
using BlockRows = BlockRow*;       // table of block-row pointers (2-D block array)

struct VirtSampleArrayControl;
struct VirtBlockArrayControl;
using SampleArray = VirtSampleArrayControl*; // whole-image virtual sample array
using BlockArray = VirtBlockArrayControl*;   // whole-image virtual block array

// Colour spaces of files and of output.
enum ColorSpace : int {
  Unknown = 0,
  Grayscale = 1,
  RGB = 2,
  YCbCr = 3,
  CMYK = 4,
  YCCK = 5,
  RGB2 = 6,   // RGB in a wide-gamut JFIF version 2 file
  YCbCr2 = 7, // YCbCr in a JFIF version 2 file (big gamut)
};

// Quantizer steps of one DQT slot.
struct QuantTable {
  uint16_t quantValues[kDctSize2]; // steps in natural (row-major) order
  bool sentTable;                  // already written to the output
};

// Huffman table as carried by DHT (T.81 B.2.4.2).
struct HuffTable {
  uint8_t codeCounts[17]; // [k] = number of codes of length k, k = 1..16; [0] unused
  uint8_t symbols[256];   // symbols in order of increasing code length
  bool sentTable;         // already written to the output
};

// One image component of a frame.
struct ComponentInfo {
  int componentId;            // identifier written in SOF and SOS (0..255)
  int componentIndex;         // position of this record in the component array
  int hSampling;              // horizontal sampling factor 1..4
  int vSampling;              // vertical sampling factor 1..4
  int quantTableNo;           // quantization table slot 0..3
  int dcTableNo;              // DC entropy table slot 0..3
  int acTableNo;              // AC entropy table slot 0..3
  uint32_t widthInBlocks;     // component width in DCT blocks
  uint32_t heightInBlocks;    // component height in DCT blocks
  int dctHScaledSize;         // scaled DCT block width in samples
  int dctVScaledSize;         // scaled DCT block height in samples
  uint32_t downsampledWidth;  // component width in samples
  uint32_t downsampledHeight; // component height in samples
  bool componentNeeded;       // decoder: samples needed for output
  int mcuWidth;               // blocks per MCU across, current scan
  int mcuHeight;              // blocks per MCU down, current scan
  int mcuBlocks;              // mcuWidth * mcuHeight
  int mcuSampleWidth;         // mcuWidth * scaled block width
  int lastColWidth;           // real blocks across the last MCU column
  int lastRowHeight;          // real block rows in the last MCU row
  QuantTable* quantTable;     // decoder: latched copy of the table the data was coded with
  void* dctTable;             // private to the inverse DCT module
};

struct SessionCommon;

// Optional progress callback; this program never installs one.
struct ProgressMonitor {
  void (*progressMonitor)(SessionCommon* session); // called as work advances
  int32_t passCounter;                             // work done in the current pass
  int32_t passLimit;                               // work of the whole pass
  int completedPasses;                             // passes finished
  int totalPasses;                                 // passes expected
};

} // namespace codec
