// SPDX-License-Identifier: MIT
// The drop driver: a copy of a base JPEG file in which a rectangle holds
// the blocks of a second JPEG file.
#include "transform/driver_support.h"

namespace transform {

int dropJpegFile(const char* basePath, const char* dropPath, const char* destinationPath, int xMode, uint32_t x,
                 int yMode, uint32_t y, const char* comment, int codingMethod, int copyMode,
                 const DriverOptions& options) {
  TransformRequest request{};
  request.kind = TransformDrop;
  request.cropXMode = static_cast<OffsetMode>(xMode);
  request.cropX = x;
  request.cropYMode = static_cast<OffsetMode>(yMode);
  request.cropY = y;

  DriverCall call(basePath, dropPath, destinationPath, &options);
  call.exif.replaceThumbnail = options.replaceThumbnail;
  try {
    codec::DecompressSession* base = &call.base;
    codec::DecompressSession* drop = &call.drop;
    codec::decompressCreate(base, codec::kLibVersion, sizeof(codec::DecompressSession));
    codec::decompressCreate(drop, codec::kLibVersion, sizeof(codec::DecompressSession));
    codec::compressCreate(&call.encoder, codec::kLibVersion, sizeof(codec::CompressSession));
    checkDestination(&call.encoder, destinationPath);
    call.baseFile = openInput(base, basePath);
    call.dropFile = openInput(drop, dropPath);
    codec::stdioSource(base, call.baseFile);
    codec::stdioSource(drop, call.dropFile);
    copyMarkersSetup(base, static_cast<MarkerCopyMode>(copyMode));
    codec::readHeader(base, true);
    codec::readHeader(drop, true);

    request.cropWidth = drop->imageWidth;
    request.cropHeight = drop->imageHeight;
    request.cropWidthMode = request.cropHeightMode = 1;
    request.dropSource = drop;
    requestTransform(base, &request);
    logRegion(options, base, request);
    codec::BlockArray* baseArrays = codec::readCoefficients(base);
    request.dropArrays = codec::readCoefficients(drop);
    writeTransformed(call, destinationPath, baseArrays, &request, comment, codingMethod, options);
    codec::finishDecompress(drop);
    codec::finishDecompress(base);
    return commitOutput(call);
  } catch (const DriverFailure&) {
    return 0;
  }
}

} // namespace transform
