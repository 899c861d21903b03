// SPDX-License-Identifier: MIT
// Decoding a whole datastream to pixels, for the decoder's tests.
#include "pixel_decode.h"

#include <gtest/gtest.h>

#include "codec/decoder/decompress_session.h"
#include "codec_errors.h"

namespace testsupport {

using codec::DecompressSession;
using codec::SampleRow;

Decoded decodePixels(const std::vector<uint8_t>& data, const DecodeSetup& setup) {
  // Errors go through ThrowingErrorManager, so a fatal error leaves the calls below by an
  // exception instead of returning.
  ThrowingErrorManager errors;
  DecompressSession session{};
  session.errorManager = &errors;
  Decoded d;
  try {
    codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
    codec::memorySource(&session, data.data(), data.size());
    codec::readHeader(&session, true);
    // setup runs between readHeader and startDecompress, so its parameter changes shape the output
    // sizes read next.
    if (setup) setup(&session);
    EXPECT_TRUE(codec::startDecompress(&session));
    // The output sizes are read only after startDecompress, once the parameters are settled.
    d.width = session.outputWidth;
    d.height = session.outputHeight;
    d.components = session.outputComponents;
    d.recOutbufHeight = session.recOutbufHeight;
    for (int ci = 0; ci < session.componentCount; ++ci)
      d.dctSizes.emplace_back(session.components[ci].dctHScaledSize, session.components[ci].dctVScaledSize);
    d.pixels.resize(size_t(d.width) * d.height * size_t(d.components));
    // Each readScanlines call writes one row straight into its place in `pixels`. A call that
    // returns anything but 1 ends the loop, and the rows not yet read stay zero.
    while (session.outputScanline < session.outputHeight) {
      SampleRow row = &d.pixels[size_t(session.outputScanline) * d.width * size_t(d.components)];
      if (codec::readScanlines(&session, &row, 1) != 1) break;
    }
    EXPECT_TRUE(codec::finishDecompress(&session));
    // Warnings are read after finishDecompress, so those raised while finishing are counted too.
    d.warnings = errors.numWarnings;
  } catch (...) {
    // The session is destroyed on both the normal and the exceptional path, and the exception is
    // rethrown unchanged.
    codec::decompressDestroy(&session);
    throw;
  }
  codec::decompressDestroy(&session);
  return d;
}

} // namespace testsupport
