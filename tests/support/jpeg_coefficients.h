// Reading a JPEG file's coefficients with our decoder into plain vectors,
// comparing them, and writing coefficients back with our encoder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codec/common/types.h"

namespace codec {
struct CompressSession;
struct DecompressSession;
} // namespace codec

namespace qktest {

struct ComponentCoefficients {
  int id = 0;                    // component identifier
  int hSampling = 0;             // sampling factors
  int vSampling = 0;
  int quantSlot = 0;             // quantization table slot
  std::vector<uint16_t> quant;   // the table the data were coded with, natural order
  uint32_t widthInBlocks = 0;    // blocks across and down
  uint32_t heightInBlocks = 0;
  std::vector<int16_t> blocks;   // widthInBlocks * heightInBlocks * 64, row by row
};

struct JpegCoefficients {
  uint32_t width = 0;            // image size
  uint32_t height = 0;
  int precision = 0;             // sample precision
  int blockSize = 0;             // DCT block size
  bool progressive = false;      // progressive frame
  bool arithmetic = false;       // arithmetic coded
  bool baseline = false;         // SOF0
  std::vector<ComponentCoefficients> components;
};

std::vector<uint8_t> readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::vector<uint8_t>& data);
// A fresh path in the test temporary directory ending in `suffix`.
std::string tempPath(const std::string& suffix);
// Names of the .jpg files in tests/data, sorted.
std::vector<std::string> fixtureNames();

// Our decoder's reading of JPEG data; throws testsupport::CodecError on a fatal error.
JpegCoefficients readCoefficientsOf(const std::vector<uint8_t>& jpeg);

// Same geometry, component ids, sampling, quantization tables and coefficients.
::testing::AssertionResult sameCoefficients(const JpegCoefficients& a, const JpegCoefficients& b);

struct TranscodeSettings {
  bool optimize = false;     // Huffman tables from the statistics
  bool arithmetic = false;   // arithmetic coding
  bool progressive = false;  // the standard progressive script
  // Called after the source's coefficients were read, before they are copied
  // (may change the decoder's records or its coefficient arrays).
  std::function<void(codec::DecompressSession*, codec::BlockArray*)> editSource;
  // Called after copyCriticalParameters and the settings above, before writing.
  std::function<void(codec::CompressSession*)> adjust;
  // Called right after writeCoefficients (e.g. to write markers).
  std::function<void(codec::CompressSession*)> afterStart;
};

// Reads `jpeg`'s coefficients and writes them again with our encoder, in
// memory; throws testsupport::CodecError on a fatal error.
std::vector<uint8_t> transcodeInMemory(const std::vector<uint8_t>& jpeg, const TranscodeSettings& settings = {});

} // namespace qktest
