// SPDX-License-Identifier: MIT
// The crop driver: a rectangle of a JPEG file (or the file on a larger grey
// canvas) written losslessly as a new JPEG file.
#include "transform/driver_support.h"

namespace transform {

int cropJpegFile(const char* sourcePath, const char* destinationPath, const FrameRect& region, const char* comment,
                 const WriteOptions& options) {
  TransformRequest request{};
  request.kind = TransformNone;
  // A negative offset or size reads as one far beyond any image: refused as an invalid request.
  request.cropX = static_cast<uint32_t>(region.x);
  request.cropY = static_cast<uint32_t>(region.y);
  request.cropWidth = static_cast<uint32_t>(region.width);
  request.cropHeight = static_cast<uint32_t>(region.height);
  request.cropWidthMode = request.cropHeightMode = 1;
  request.cropXMode = request.cropYMode = FromStart;

  DriverCall call(sourcePath, nullptr, destinationPath, &options);
  call.exif.replaceThumbnail = options.thumbnail == ThumbnailPolicy::Remake;
  call.exif.setOrientation = options.uprightTag;
  try {
    openSource(call, sourcePath);
    codec::readHeader(&call.base, true);
    return transformSource(call, destinationPath, &request, comment, options);
  } catch (const DriverFailure&) {
    return 0;
  }
}

} // namespace transform
