// SPDX-License-Identifier: MIT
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  codec::ErrorManager errors;
  codec::DecompressSession session{};
  try {
    fuzzsupport::createQuietDecoder(&errors, &session);
    codec::memorySource(&session, data + 1, size - 1);
    codec::readHeader(&session, true);
    fuzzsupport::applyPixelOptions(&session, data[0]);
    codec::startDecompress(&session);
    if (uint64_t(session.outputWidth) * session.outputHeight <= kMaxPixels) {
      std::vector<uint8_t> row(size_t(session.outputWidth) * size_t(session.outputComponents));
      while (session.outputScanline < session.outputHeight) {
        codec::SampleRow pointer = row.data();
        if (codec::readScanlines(&session, &pointer, 1) == 0) break;
      }
      codec::finishDecompress(&session);
    }
  } catch (const fuzzsupport::FatalError&) {}
  codec::decompressDestroy(&session);
  return 0;
}
