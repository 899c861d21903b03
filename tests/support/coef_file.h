// Test helpers: reading a JPEG datastream into plain coefficient grids through
// readHeader + readCoefficients, with the warnings it raised; file and ffmpeg helpers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace codec {
struct DecompressSession;
}

namespace testsupport {


using Block = std::array<int16_t, 64>; // one block of coefficients, natural order

// One component's whole-image coefficient array as readCoefficients gave it.
struct CoefComponent {
  int id = 0;                 // component identifier
  int hSampling = 1;          // sampling factors
  int vSampling = 1;
  int quantTableNo = 0;       // DQT slot
  uint32_t widthInBlocks = 0; // blocks covering the component
  uint32_t heightInBlocks = 0;
  uint32_t arrayWidth = 0;    // array size, rounded up to whole MCUs
  uint32_t arrayHeight = 0;
  std::array<uint16_t, 64> quant{}; // latched quantization table, natural order
  std::vector<Block> blocks;  // arrayWidth * arrayHeight blocks, row-major

  const Block& at(uint32_t row, uint32_t col) const { return blocks[row * arrayWidth + col]; }
  Block& at(uint32_t row, uint32_t col) { return blocks[row * arrayWidth + col]; }
};

struct CoefImage {
  uint32_t width = 0;        // image size in pixels
  uint32_t height = 0;
  int blockSize = 8;         // basic DCT block size
  bool progressive = false;  // SOF2
  std::vector<CoefComponent> components;
  std::vector<int> warnings; // codes of the warnings raised while reading, in order

  int countWarnings(int code) const;
};

// Called between readHeader and readCoefficients, to change decoding parameters.
using BeforeRead = std::function<void(codec::DecompressSession*)>;
// Reads the whole datastream; a fatal error throws CodecError (codec_errors.h).
CoefImage readCoefImage(const std::vector<uint8_t>& data, const BeforeRead& beforeRead = {});

std::vector<uint8_t> readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::vector<uint8_t>& data);
// Path of a fixture in tests/data.
std::string fixturePath(const std::string& name);
// A fresh path in the temporary directory, ending with `suffix`.
std::string tempPath(const std::string& suffix);

// ffmpeg's decode of a JPEG file as its native planar output (one plane per component,
// each planeWidth x planeHeight as given); empty when ffmpeg fails.
std::vector<std::vector<uint8_t>> ffmpegPlanes(const std::string& jpegPath,
                                               const std::vector<std::pair<uint32_t, uint32_t>>& sizes);
bool haveFfmpeg();

} // namespace testsupport
