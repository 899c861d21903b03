/*
 * Decodes an in-memory JPEG into plain per-component coefficient grids, and adds file,
 * temporary-path and ffmpeg helpers for tests. readCoefImage builds a RecordingReader, whose
 * throwing error manager turns fatal errors into CodecError and whose emitMessage hook collects
 * warning codes. It then runs readHeader, the optional BeforeRead callback and readCoefficients,
 * copies each component's virtual block array one block row at a time, and calls finishDecompress
 * before returning the warnings. ffmpegPlanes has ffmpeg write raw video to a tempPath file and
 * splits those bytes into planes of the caller's sizes.
 */
#include "coef_file.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "codec_errors.h"
#include "codec/common/memory_manager.h"

namespace testsupport {
namespace {

// The reading session: a throwing error manager whose warnings are recorded.
struct RecordingReader {
  ThrowingErrorManager errors;
  std::vector<int> warnings;
  codec::DecompressSession session{};

  RecordingReader() {
    // Replaced after the ThrowingErrorManager constructor has run; clientData lets the static hook
    // find this reader again.
    errors.emitMessage = recordWarning;
    session.errorManager = &errors;
    session.clientData = this;
    codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
  }
  ~RecordingReader() { codec::decompressDestroy(&session); }

  static void recordWarning(codec::SessionCommon* s, int level) {
    // Levels 0 and above are trace messages and are dropped; a negative level is a warning, whose
    // code is recorded and which the hook counts in numWarnings itself.
    if (level >= 0) return;
    static_cast<RecordingReader*>(s->clientData)->warnings.push_back(s->errorManager->msgCode);
    s->errorManager->numWarnings++;
  }
};

} // namespace

int CoefImage::countWarnings(int code) const {
  return static_cast<int>(std::count(warnings.begin(), warnings.end(), code));
}

CoefImage readCoefImage(const std::vector<uint8_t>& data, const BeforeRead& beforeRead) {
  RecordingReader reader;
  codec::DecompressSession* s = &reader.session;
  codec::memorySource(s, data.data(), data.size());
  codec::readHeader(s, true);
  // Runs between header and coefficients, so any parameter it changes applies to readCoefficients.
  if (beforeRead) beforeRead(s);
  codec::BlockArray* arrays = codec::readCoefficients(s);
  CoefImage image;
  image.width = s->imageWidth;
  image.height = s->imageHeight;
  image.blockSize = s->blockSize;
  image.progressive = s->progressiveMode;
  for (int ci = 0; ci < s->componentCount; ci++) {
    const codec::ComponentInfo& comp = s->components[ci];
    CoefComponent out;
    out.id = comp.componentId;
    out.hSampling = comp.hSampling;
    out.vSampling = comp.vSampling;
    out.quantTableNo = comp.quantTableNo;
    out.widthInBlocks = comp.widthInBlocks;
    out.heightInBlocks = comp.heightInBlocks;
    // Rounds up to a whole multiple of the sampling factor, e.g. widthInBlocks 5 with hSampling 2
    // gives (5 + 1) / 2 * 2 = 6.
    out.arrayWidth = (comp.widthInBlocks + comp.hSampling - 1) / comp.hSampling * comp.hSampling;
    out.arrayHeight = (comp.heightInBlocks + comp.vSampling - 1) / comp.vSampling * comp.vSampling;
    // Without a latched table, quant keeps its zero-initialized values.
    if (comp.quantTable != nullptr) std::copy_n(comp.quantTable->quantValues, 64, out.quant.begin());
    out.blocks.resize(size_t{out.arrayWidth} * out.arrayHeight);
    for (uint32_t row = 0; row < out.arrayHeight; row++) {
      // One block row per access, read-only; the copy indexes rows[0] only.
      codec::BlockRows rows = s->memory->accessVirtBlockArray(s, arrays[ci], row, 1, false);
      for (uint32_t col = 0; col < out.arrayWidth; col++) std::copy_n(rows[0][col], 64, out.at(row, col).begin());
    }
    image.components.push_back(std::move(out));
  }
  codec::finishDecompress(s);
  // Copied after finishDecompress, so warnings raised while finishing are included.
  image.warnings = reader.warnings;
  return image;
}

std::vector<uint8_t> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::string fixturePath(const std::string& name) { return std::string(QK_TEST_DATA) + "/" + name; }

std::string tempPath(const std::string& suffix) {
  // The atomic counter and the process id keep paths distinct across calls, threads and concurrent
  // test processes; TMPDIR falls back to /tmp.
  static std::atomic<int> counter{0};
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/qk_" + std::to_string(getpid()) + "_" +
         std::to_string(counter++) + suffix;
}

bool haveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

std::vector<std::vector<uint8_t>> ffmpegPlanes(const std::string& jpegPath,
                                               const std::vector<std::pair<uint32_t, uint32_t>>& sizes) {
  std::string raw = tempPath(".raw");
  std::string command = "ffmpeg -hide_banner -loglevel error -y -i '" + jpegPath + "' -f rawvideo '" + raw + "'";
  // A failing ffmpeg yields an empty result, as does any size mismatch below.
  if (std::system(command.c_str()) != 0) return {};
  std::vector<uint8_t> bytes = readFileBytes(raw);
  // The temporary file is removed as soon as it is read.
  std::remove(raw.c_str());
  std::vector<std::vector<uint8_t>> planes;
  size_t offset = 0;
  for (auto [w, h] : sizes) {
    size_t size = size_t{w} * h;
    // The sizes must cover the output exactly, e.g. 16x16 4:2:0 takes {16,16}, {8,8}, {8,8}, that
    // is 256 + 64 + 64 = 384 bytes; fewer or extra bytes give an empty result.
    if (offset + size > bytes.size()) return {};
    planes.emplace_back(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + size));
    offset += size;
  }
  if (offset != bytes.size()) return {};
  return planes;
}

} // namespace testsupport
