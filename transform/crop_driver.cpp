// SPDX-License-Identifier: MIT
// The crop driver: a rectangle of a JPEG file (or the file on a larger grey
// canvas) written losslessly as a new JPEG file.
#include "transform/driver_support.h"

namespace transform {

int cropJpegFile(const char* sourcePath, const char* destinationPath, uint32_t x, uint32_t y, uint32_t width,
                 uint32_t height, const char* comment, int codingMethod, int copyMode, const DriverOptions& options) {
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
  call.exif.setOrientation = options.uprightTag;
  try {
    openSource(call, sourcePath, copyMode);
    codec::readHeader(&call.base, true);
    return transformSource(call, destinationPath, &request, comment, codingMethod, options);
  } catch (const DriverFailure&) {
    return 0;
  }
}

} // namespace transform
