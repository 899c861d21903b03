// SPDX-License-Identifier: MIT
// Reading the size and block grid of a JPEG file.
#include "transform/image_header.h"

#include "transform/driver_support.h"

namespace transform {

int readImageHeader(const char* path, ImageHeader* header) {
  DriverCall call(path, nullptr, "");
  try {
    codec::DecompressSession* session = &call.base;
    codec::decompressCreate(session, codec::kLibVersion, sizeof(codec::DecompressSession));
    call.baseFile = openInput(session, path);
    codec::stdioSource(session, call.baseFile);
    codec::readHeader(session, true);
    codec::coreOutputDimensions(session);
    bool single = session->componentCount == 1;
    header->width = session->outputWidth;
    header->height = session->outputHeight;
    // A one-component image has one block per iMCU, so the grid step is the scaled DCT size alone;
    // otherwise it is scaled by the largest sampling factor, e.g. 8 × 2 = 16 across for
    // 2×2-sampled chroma.
    header->iMCUWidth = session->minDctHScaled * (single ? 1 : session->maxHSampling);
    header->iMCUHeight = session->minDctVScaled * (single ? 1 : session->maxVSampling);
    header->componentCount = session->componentCount;
  } catch (const DriverFailure&) {
    // On failure `header` is left as it was, since every call that can fail comes before the first
    // field is written.
    return 0;
  }
  return 1;
}

} // namespace transform
