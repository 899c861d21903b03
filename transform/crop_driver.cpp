// The crop driver: a rectangle of a JPEG file (or the file on a larger grey
// canvas) written losslessly as a new JPEG file.
#include "transform/driver_support.h"

namespace transform {

int cropJpegFile(const char* sourcePath, const char* destinationPath, uint32_t x, uint32_t y, uint32_t width,
                 uint32_t height, const char* comment, int codingMethod, int copyMode,
                 const DriverOptions& options) {
  TransformRequest request{};
  request.kind = TransformNone;
  request.cropX = x;
  request.cropY = y;
  request.cropWidth = width;
  request.cropHeight = height;
  request.cropWidthMode = request.cropHeightMode = 1;
  request.cropXMode = request.cropYMode = FromStart;

  DriverCall call(sourcePath, nullptr, destinationPath, &options);
  call.exif.replaceThumbnail = options.replaceThumbnail;
  try {
    codec::DecompressSession* source = &call.base;
    codec::decompressCreate(source, codec::kLibVersion, sizeof(codec::DecompressSession));
    codec::compressCreate(&call.encoder, codec::kLibVersion, sizeof(codec::CompressSession));
    call.baseFile = openInput(source, sourcePath);
    codec::stdioSource(source, call.baseFile);
    copyMarkersSetup(source, static_cast<MarkerCopyMode>(copyMode));
    codec::readHeader(source, true);
    requestTransform(source, &request);
    logRegion(options, source, request);
    codec::BlockArray* sourceArrays = codec::readCoefficients(source);
    writeTransformed(call, destinationPath, sourceArrays, &request, comment, codingMethod, options);
    codec::finishDecompress(source);
    return commitOutput(call);
  } catch (const DriverFailure&) {
    return 0;
  }
}

} // namespace transform
