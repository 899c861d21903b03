// The orientation driver: a JPEG file turned, mirrored or reduced to its
// luminance, cropped in the same pass, written losslessly as a new file.
#include "transform/driver_support.h"

namespace transform {

namespace {

// The request of a spec whose kind is settled.
TransformRequest makeRequest(TransformKind kind, const TransformSpec& spec, const DriverOptions& options) {
  TransformRequest request{};
  request.kind = kind;
  request.perfect = options.perfect;
  request.cropGiven = spec.crop;
  request.cropX = spec.region.x;
  request.cropY = spec.region.y;
  request.cropWidth = spec.region.width;
  request.cropHeight = spec.region.height;
  request.cropWidthMode = request.cropHeightMode = 1;
  request.cropXMode = request.cropYMode = FromStart;
  return request;
}

// A crop alone, or a copy: the whole image when no region is given.
void fillWholeImage(const codec::DecompressSession* source, TransformRequest* request) {
  if (request->cropGiven) return;
  request->cropWidth = source->imageWidth;
  request->cropHeight = source->imageHeight;
}

} // namespace

int transformJpegFile(const char* sourcePath, const char* destinationPath, const TransformSpec& spec,
                      const char* comment, int codingMethod, int copyMode, const DriverOptions& options) {
  DriverCall call(sourcePath, nullptr, destinationPath, &options);
  try {
    codec::DecompressSession* source = &call.base;
    codec::decompressCreate(source, codec::kLibVersion, sizeof(codec::DecompressSession));
    codec::compressCreate(&call.encoder, codec::kLibVersion, sizeof(codec::CompressSession));
    call.baseFile = openInput(source, sourcePath);
    codec::stdioSource(source, call.baseFile);
    copyMarkersSetup(source, static_cast<MarkerCopyMode>(copyMode));
    codec::readHeader(source, true);
    TransformRequest request = makeRequest(spec.kind, spec, options);
    if (!isOrientation(request.kind)) fillWholeImage(source, &request);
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
