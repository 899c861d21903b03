// SPDX-License-Identifier: MIT
// Our codec driven on memory buffers for tests.
#include "jpeg_coefficients.h"

#include <algorithm>
#include <cstdlib>

#include "codec_errors.h"
#include "jpeg_judges.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_params.h"
#include "codec/encoder/compress_session.h"

namespace testsupport {
namespace {

// A decoder session on a memory buffer whose warnings are recorded; destroyed with the object.
struct RecordingReader {
  ThrowingErrorManager errors;        // throws on fatal errors
  std::vector<int> warnings;          // codes of the warnings raised, in order
  codec::DecompressSession session{}; // the session record

  // Only creates the session: whatever may throw comes after construction,
  // so that the destructor always runs.
  RecordingReader() {
    // The hook is installed before the session is created, so warnings raised from creation onward
    // go through recordWarning.
    errors.emitMessage = recordWarning;
    session.errorManager = &errors;
    // recordWarning casts clientData back to this object, so the object must stay where it was
    // constructed while the session lives.
    session.clientData = this;
    codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
  }
  // This runs even when a later read throws, because construction has already finished by then.
  ~RecordingReader() { codec::decompressDestroy(&session); }

  // Reads the header of `data` (which must outlive the reading).
  void readHeaderOf(const std::vector<uint8_t>& data) {
    // Only the pointer and size are passed, not the vector, so the vector must not change or be
    // destroyed until reading ends.
    codec::memorySource(&session, data.data(), data.size());
    codec::readHeader(&session, true);
  }

  static void recordWarning(codec::SessionCommon* s, int level) {
    // Only negative levels are recorded; non-negative ones are dropped without being counted.
    if (level >= 0) return;
    static_cast<RecordingReader*>(s->clientData)->warnings.push_back(s->errorManager->msgCode);
    // The count is raised here as well, so numWarnings matches the length of the recorded list.
    s->errorManager->numWarnings++;
  }
};

// An encoder session writing to memory; destroyed with the object.
struct Encoder {
  ThrowingErrorManager errors;      // throws on fatal errors
  codec::CompressSession session{}; // the session record
  uint8_t* buffer = nullptr;        // the output, allocated by memoryDestination
  size_t size = 0;                  // bytes in `buffer`

  Encoder() {
    session.errorManager = &errors;
    codec::compressCreate(&session, codec::kLibVersion, sizeof(session));
  }
  ~Encoder() {
    // The session is destroyed before the buffer is freed. std::free of a null buffer does
    // nothing, so an encoder that never wrote is handled.
    codec::compressDestroy(&session);
    std::free(buffer);
  }
};

// One component's array, copied whole from the decoder's virtual array.
CoefComponent copyComponent(codec::DecompressSession* s, int ci, codec::BlockArray array) {
  const codec::ComponentInfo& comp = s->components[ci];
  CoefComponent out;
  out.id = comp.componentId;
  out.hSampling = comp.hSampling;
  out.vSampling = comp.vSampling;
  out.quantTableNo = comp.quantTableNo;
  out.widthInBlocks = comp.widthInBlocks;
  out.heightInBlocks = comp.heightInBlocks;
  // Array dimensions round up to whole multiples of the sampling factor: 5 blocks across with
  // hSampling 2 give 6.
  out.arrayWidth = (comp.widthInBlocks + comp.hSampling - 1) / comp.hSampling * comp.hSampling;
  out.arrayHeight = (comp.heightInBlocks + comp.vSampling - 1) / comp.vSampling * comp.vSampling;
  const bool slotValid = comp.quantTableNo >= 0 && comp.quantTableNo < codec::kNumQuantTables;
  // The component's own table is used first, then the session slot if its number is in range; with
  // neither, hasQuant stays false and quant is left untouched.
  const codec::QuantTable* table = comp.quantTable != nullptr ? comp.quantTable
                                   : slotValid                ? s->quantTables[comp.quantTableNo]
                                                              : nullptr;
  if (table != nullptr) {
    std::copy_n(table->quantValues, codec::kDctSize2, out.quant.begin());
    out.hasQuant = true;
  }
  // blocks holds arrayHeight rows of arrayWidth blocks, padding included, filled one row per
  // access.
  out.blocks.resize(size_t{out.arrayWidth} * out.arrayHeight);
  for (uint32_t row = 0; row < out.arrayHeight; row++) {
    codec::BlockRows rows = s->memory->accessVirtBlockArray(s, array, row, 1, false);
    for (uint32_t col = 0; col < out.arrayWidth; col++)
      std::copy_n(rows[0][col], codec::kDctSize2, out.at(row, col).begin());
  }
  return out;
}

} // namespace

int CoefImage::countWarnings(int code) const {
  // Counts how many times the code was recorded; the result is zero when it was never raised.
  return static_cast<int>(std::count(warnings.begin(), warnings.end(), code));
}

CoefImage readCoefImage(const std::vector<uint8_t>& data, const BeforeRead& beforeRead) {
  RecordingReader reader;
  reader.readHeaderOf(data);
  codec::DecompressSession* s = &reader.session;
  // The hook runs after the header is read and before the coefficients are, so it can change the
  // session's decoding settings.
  if (beforeRead) beforeRead(s);
  codec::BlockArray* arrays = codec::readCoefficients(s);
  CoefImage image;
  // These image fields are taken from the session as it stands after readCoefficients.
  image.width = s->imageWidth;
  image.height = s->imageHeight;
  image.precision = s->dataPrecision;
  image.blockSize = s->blockSize;
  image.progressive = s->progressiveMode;
  image.arithmetic = s->arithCode;
  image.baseline = s->isBaseline;
  for (int ci = 0; ci < s->componentCount; ci++) image.components.push_back(copyComponent(s, ci, arrays[ci]));
  // The arrays are copied before finishDecompress, so the result holds its own data. Warnings are
  // taken after it, so warnings raised while finishing count too.
  codec::finishDecompress(s);
  image.warnings = reader.warnings;
  return image;
}

std::vector<std::pair<uint32_t, uint32_t>> nativePlaneSizes(const CoefImage& image) {
  int maxH = 1, maxV = 1;
  for (const CoefComponent& c : image.components) {
    maxH = std::max(maxH, c.hSampling);
    maxV = std::max(maxV, c.vSampling);
  }
  const auto share = [](uint32_t size, int sampling, int max) {
    // The share rounds up: width 17, sampling 1 and maximum 2 give (17+1)/2 = 9.
    return (size * static_cast<uint32_t>(sampling) + static_cast<uint32_t>(max) - 1) / static_cast<uint32_t>(max);
  };
  std::vector<std::pair<uint32_t, uint32_t>> sizes;
  for (const CoefComponent& c : image.components)
    sizes.emplace_back(share(image.width, c.hSampling, maxH), share(image.height, c.vSampling, maxV));
  return sizes;
}

JpegCoefficients readCoefficientsOf(const std::vector<uint8_t>& jpeg) {
  const CoefImage padded = readCoefImage(jpeg);
  JpegCoefficients image;
  image.width = padded.width;
  image.height = padded.height;
  image.precision = padded.precision;
  image.blockSize = padded.blockSize;
  image.progressive = padded.progressive;
  image.arithmetic = padded.arithmetic;
  image.baseline = padded.baseline;
  for (const CoefComponent& comp : padded.components) {
    ComponentCoefficients out;
    out.id = comp.id;
    out.hSampling = comp.hSampling;
    out.vSampling = comp.vSampling;
    out.quantSlot = comp.quantTableNo;
    // Without a table, quant stays empty, and sameCoefficients compares it like any other value.
    if (comp.hasQuant) out.quant.assign(comp.quant.begin(), comp.quant.end());
    out.widthInBlocks = comp.widthInBlocks;
    out.heightInBlocks = comp.heightInBlocks;
    // Only the widthInBlocks by heightInBlocks blocks are kept, with padding blocks dropped, and
    // they are appended row by row.
    for (uint32_t row = 0; row < comp.heightInBlocks; row++)
      for (uint32_t col = 0; col < comp.widthInBlocks; col++)
        out.blocks.insert(out.blocks.end(), comp.at(row, col).begin(), comp.at(row, col).end());
    image.components.push_back(std::move(out));
  }
  return image;
}

std::string ffmpegPixFmtOf(const JpegCoefficients& image) {
  const std::vector<ComponentCoefficients>& c = image.components;
  if (c.empty()) return "";
  // The second component's sampling stands for all chroma; a single component passes its own
  // factors twice.
  const ComponentCoefficients& chroma = c.size() > 1 ? c[1] : c[0];
  return ffmpegPixFmtFor(static_cast<int>(c.size()), c[0].hSampling, c[0].vSampling, chroma.hSampling,
                         chroma.vSampling);
}

::testing::AssertionResult sameCoefficients(const JpegCoefficients& a, const JpegCoefficients& b) {
  // The checks run in this order and the first difference found is reported. The progressive,
  // arithmetic and baseline flags are not compared.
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
    // The four-iterator mismatch stops at the shorter range, so block lists of unequal length also
    // fail.
    const auto diff = std::mismatch(x.blocks.begin(), x.blocks.end(), y.blocks.begin(), y.blocks.end());
    if (diff.first != x.blocks.end() || diff.second != y.blocks.end()) {
      // The flat index splits into block and coefficient. For example, with 64 coefficients per
      // block, index 130 is block 2, coefficient 2.
      const size_t at = static_cast<size_t>(diff.first - x.blocks.begin());
      return ::testing::AssertionFailure() << "component " << ci << " block " << at / codec::kDctSize2
                                           << " coefficient " << at % codec::kDctSize2 << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<uint8_t> transcodeInMemory(const std::vector<uint8_t>& jpeg, const TranscodeSettings& settings) {
  RecordingReader d;
  d.readHeaderOf(jpeg);
  codec::BlockArray* arrays = codec::readCoefficients(&d.session);
  // editSource sees the decoded arrays before any encoder exists, so its changes are exactly what
  // gets written.
  if (settings.editSource) settings.editSource(&d.session, arrays);
  Encoder e;
  codec::CompressSession* c = &e.session;
  // The settings are applied after the copied parameters, so they override them. simpleProgression
  // runs after arithCode and optimizeCoding are set, and adjust comes last, so it can undo any
  // earlier choice.
  codec::copyCriticalParameters(&d.session, c);
  if (settings.arithmetic) c->arithCode = true;
  if (settings.optimize) c->optimizeCoding = true;
  if (settings.progressive) codec::simpleProgression(c);
  if (settings.adjust) settings.adjust(c);
  codec::memoryDestination(c, &e.buffer, &e.size);
  codec::writeCoefficients(c, arrays);
  // afterStart runs between writeCoefficients and finishCompress.
  if (settings.afterStart) settings.afterStart(c);
  codec::finishCompress(c);
  // The encoder was given the decoder's arrays, so the decoder is finished only after
  // finishCompress.
  codec::finishDecompress(&d.session);
  // The bytes are copied out here because destroying e afterwards frees the buffer.
  return std::vector<uint8_t>(e.buffer, e.buffer + e.size);
}

} // namespace testsupport
