// Our codec driven on memory buffers for tests.
#include "jpeg_coefficients.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "codec_errors.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_params.h"
#include "codec/encoder/compress_session.h"

namespace qktest {

std::vector<uint8_t> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::string tempPath(const std::string& suffix) {
  static std::atomic<int> counter{0};
  return ::testing::TempDir() + "qk-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + suffix;
}

std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(QK_TEST_DATA)) {
    if (entry.path().extension() == ".jpg") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// A decoder session on a memory buffer, destroyed with the object.
struct Decoder {
  testsupport::ThrowingErrorManager errors;
  codec::DecompressSession session{};

  explicit Decoder(const std::vector<uint8_t>& jpeg) {
    session.errorManager = &errors;
    codec::decompressCreate(&session, codec::kLibVersion, sizeof(session));
    codec::memorySource(&session, jpeg.data(), jpeg.size());
    codec::readHeader(&session, true);
  }
  ~Decoder() { codec::decompressDestroy(&session); }
};

struct Encoder {
  testsupport::ThrowingErrorManager errors;
  codec::CompressSession session{};
  uint8_t* buffer = nullptr;
  size_t size = 0;

  Encoder() {
    session.errorManager = &errors;
    codec::compressCreate(&session, codec::kLibVersion, sizeof(session));
  }
  ~Encoder() {
    codec::compressDestroy(&session);
    std::free(buffer);
  }
};

} // namespace

JpegCoefficients readCoefficientsOf(const std::vector<uint8_t>& jpeg) {
  Decoder d(jpeg);
  codec::DecompressSession& s = d.session;
  codec::BlockArray* arrays = codec::readCoefficients(&s);
  JpegCoefficients image;
  image.width = s.imageWidth;
  image.height = s.imageHeight;
  image.precision = s.dataPrecision;
  image.blockSize = s.blockSize;
  image.progressive = s.progressiveMode;
  image.arithmetic = s.arithCode;
  image.baseline = s.isBaseline;
  for (int ci = 0; ci < s.componentCount; ci++) {
    const codec::ComponentInfo& comp = s.components[ci];
    ComponentCoefficients out;
    out.id = comp.componentId;
    out.hSampling = comp.hSampling;
    out.vSampling = comp.vSampling;
    out.quantSlot = comp.quantTableNo;
    const codec::QuantTable* table = comp.quantTable != nullptr ? comp.quantTable : s.quantTables[comp.quantTableNo];
    if (table != nullptr) out.quant.assign(table->quantValues, table->quantValues + codec::kDctSize2);
    out.widthInBlocks = comp.widthInBlocks;
    out.heightInBlocks = comp.heightInBlocks;
    for (uint32_t row = 0; row < comp.heightInBlocks; row++) {
      codec::BlockRows rows = s.memory->accessVirtBlockArray(&s, arrays[ci], row, 1, false);
      for (uint32_t col = 0; col < comp.widthInBlocks; col++)
        out.blocks.insert(out.blocks.end(), rows[0][col], rows[0][col] + codec::kDctSize2);
    }
    image.components.push_back(std::move(out));
  }
  codec::finishDecompress(&s);
  return image;
}

::testing::AssertionResult sameCoefficients(const JpegCoefficients& a, const JpegCoefficients& b) {
  if (a.width != b.width || a.height != b.height)
    return ::testing::AssertionFailure() << "size " << a.width << "x" << a.height << " vs " << b.width << "x"
                                         << b.height;
  if (a.precision != b.precision || a.blockSize != b.blockSize)
    return ::testing::AssertionFailure() << "precision or block size differ";
  if (a.components.size() != b.components.size()) return ::testing::AssertionFailure() << "component count differs";
  for (size_t ci = 0; ci < a.components.size(); ci++) {
    const ComponentCoefficients& x = a.components[ci];
    const ComponentCoefficients& y = b.components[ci];
    if (x.id != y.id || x.hSampling != y.hSampling || x.vSampling != y.vSampling)
      return ::testing::AssertionFailure() << "component " << ci << " id or sampling differ";
    if (x.quant != y.quant) return ::testing::AssertionFailure() << "component " << ci << " quantization differs";
    if (x.widthInBlocks != y.widthInBlocks || x.heightInBlocks != y.heightInBlocks)
      return ::testing::AssertionFailure() << "component " << ci << " block grid differs";
    const auto diff = std::mismatch(x.blocks.begin(), x.blocks.end(), y.blocks.begin(), y.blocks.end());
    if (diff.first != x.blocks.end() || diff.second != y.blocks.end()) {
      const size_t at = static_cast<size_t>(diff.first - x.blocks.begin());
      return ::testing::AssertionFailure() << "component " << ci << " block " << at / codec::kDctSize2
                                           << " coefficient " << at % codec::kDctSize2 << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<uint8_t> transcodeInMemory(const std::vector<uint8_t>& jpeg, const TranscodeSettings& settings) {
  Decoder d(jpeg);
  codec::BlockArray* arrays = codec::readCoefficients(&d.session);
  if (settings.editSource) settings.editSource(&d.session, arrays);
  Encoder e;
  codec::CompressSession* c = &e.session;
  codec::copyCriticalParameters(&d.session, c);
  if (settings.arithmetic) c->arithCode = true;
  if (settings.optimize) c->optimizeCoding = true;
  if (settings.progressive) codec::simpleProgression(c);
  if (settings.adjust) settings.adjust(c);
  codec::memoryDestination(c, &e.buffer, &e.size);
  codec::writeCoefficients(c, arrays);
  if (settings.afterStart) settings.afterStart(c);
  codec::finishCompress(c);
  codec::finishDecompress(&d.session);
  return std::vector<uint8_t>(e.buffer, e.buffer + e.size);
}

} // namespace qktest
