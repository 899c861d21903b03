// SPDX-License-Identifier: MIT
// Fuzz target: header reading and whole-image coefficient reading of arbitrary
// bytes. Every input must end in a fatal error or in arrays, with warnings at
// most; never a crash, a hang or an out-of-bounds access.
#include <cstddef>
#include <cstdint>

#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  codec::ErrorManager errors;
  codec::DecompressSession session{};
  try {
    fuzzsupport::createQuietDecoder(&errors, &session);
    codec::memorySource(&session, data, size);
    codec::readHeader(&session, true);
    codec::BlockArray* arrays = codec::readCoefficients(&session);
    if (arrays != nullptr) {
      // Touch the first row of every array, as a transcoder would.
      for (int ci = 0; ci < session.componentCount; ci++) {
        codec::BlockRows rows = session.memory->accessVirtBlockArray(&session, arrays[ci], 0, 1, false);
        volatile codec::Coef first = rows[0][0][0];
        (void)first;
      }
    }
    codec::finishDecompress(&session);
  } catch (const fuzzsupport::FatalError&) {}
  codec::decompressDestroy(&session);
  return 0;
}
