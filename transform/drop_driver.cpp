// SPDX-License-Identifier: MIT
// The drop driver: a copy of a base JPEG file in which a rectangle holds
// the blocks of a second JPEG file.
#include "transform/driver_support.h"

namespace transform {

// Both inputs are opened and their headers read before the request is checked, because the
// region's size comes from the drop image. The output is written from the base's blocks, with the
// drop's blocks in place. The drop is finished before the base. Any DriverFailure thrown on the
// way returns 0 without committing the output.
int dropJpegFile(const char* basePath, const char* dropPath, const char* destinationPath, OffsetMode xMode, uint32_t x,
                 OffsetMode yMode, uint32_t y, const char* comment, const WriteOptions& options) {
  TransformRequest request{};
  request.kind = TransformDrop;
  request.cropXMode = xMode;
  request.cropX = x;
  request.cropYMode = yMode;
  request.cropY = y;

  DriverCall call(basePath, dropPath, destinationPath, &options);
  // The Exif thumbnail is made anew only under the Remake policy.
  call.exif.replaceThumbnail = options.thumbnail == ThumbnailPolicy::Remake;
  try {
    codec::DecompressSession* base = &call.base;
    codec::DecompressSession* drop = &call.drop;
    codec::decompressCreate(base, codec::kLibVersion, sizeof(codec::DecompressSession));
    codec::decompressCreate(drop, codec::kLibVersion, sizeof(codec::DecompressSession));
    codec::compressCreate(&call.encoder, codec::kLibVersion, sizeof(codec::CompressSession));
    applyMemoryBudget(call);
    checkDestination(&call.encoder, destinationPath);
    call.baseFile = openCallInput(call, base, basePath);
    call.dropFile = openCallInput(call, drop, dropPath);
    codec::stdioSource(base, call.baseFile);
    codec::stdioSource(drop, call.dropFile);
    // Only the base's segments are set up for copying, and this must come before its header is
    // read so they are saved while it is read.
    copyMarkersSetup(base, options.copyMode);
    codec::readHeader(base, true);
    codec::readHeader(drop, true);

    // The drop image's own width and height are the region's size.
    request.cropWidth = drop->imageWidth;
    request.cropHeight = drop->imageHeight;
    request.cropWidthMode = request.cropHeightMode = 1;
    request.dropSource = drop;
    requestTransform(base, &request);
    logRegion(options, base, request);
    base->threads = options.threads; // a scan with restart markers may be decoded on two threads
    codec::BlockArray* baseArrays = codec::readCoefficients(base);
    // The drop's arrays travel in the request, where the block copy reads them.
    request.dropArrays = codec::readCoefficients(drop);
    writeTransformed(call, destinationPath, baseArrays, &request, comment, options);
    codec::finishDecompress(drop);
    codec::finishDecompress(base);
    return commitOutput(call);
  } catch (const DriverFailure&) {
    return 0;
  }
}

} // namespace transform
