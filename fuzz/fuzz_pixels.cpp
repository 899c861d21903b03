// Fuzz target: decoding arbitrary bytes to pixels, with the output options
// (scaling, upsampling, smoothing, grey output) taken from the first byte.
// Every input must end in a fatal error or in rows, never in a crash, a hang
// or an out-of-bounds access.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr uint32_t kMaxPixels = 4u * 1000 * 1000; // larger outputs are skipped after startDecompress


// Options byte: bits 0-2 scale numerator - 1 (over 8), bit 3 no fancy upsampling,
// bit 4 no block smoothing, bit 5 grey output.
void applyOptions(codec::DecompressSession* session, uint8_t options) {
  session->scaleNum = (options & 7u) + 1;
  session->scaleDenom = 8;
  session->fancyUpsampling = (options & 8u) == 0;
  session->blockSmoothing = (options & 16u) == 0;
  if ((options & 32u) != 0 && session->outColorSpace == codec::RGB) session->outColorSpace = codec::Grayscale;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  codec::ErrorManager errors;
  codec::DecompressSession session{};
  try {
    fuzzsupport::createQuietDecoder(&errors, &session);
    codec::memorySource(&session, data + 1, size - 1);
    codec::readHeader(&session, true);
    applyOptions(&session, data[0]);
    codec::startDecompress(&session);
    if (uint64_t(session.outputWidth) * session.outputHeight <= kMaxPixels) {
      std::vector<uint8_t> row(size_t(session.outputWidth) * size_t(session.outputComponents));
      while (session.outputScanline < session.outputHeight) {
        codec::SampleRow pointer = row.data();
        if (codec::readScanlines(&session, &pointer, 1) == 0) break;
      }
      codec::finishDecompress(&session);
    }
  } catch (const fuzzsupport::FatalError&) {
  }
  codec::decompressDestroy(&session);
  return 0;
}
