// SPDX-License-Identifier: MIT
// An orientation transform from memory to memory, for the thumbnail that
// an Exif segment carries.
#include <cstdlib>

#include "transform/driver_support.h"

namespace transform {

namespace {

// The encoder's memory buffer, freed on every exit path.
struct OutputBuffer {
  uint8_t* data = nullptr; // the encoder's buffer (malloc'ed by the memory destination)
  size_t size = 0;         // bytes written
  ~OutputBuffer() { std::free(data); }
};

constexpr const char* kBufferName = "JPEG image in memory";

} // namespace

// Reads the header from memory, asks for the whole image as the crop so that only `kind` applies,
// and re-encodes the coefficients into a memory buffer with optimized coding and no copied
// segments. An empty vector stands for any failure: a DriverFailure thrown from the codec, or a
// damage warning counted by the call.
std::vector<uint8_t> transformJpegBuffer(const uint8_t* jpeg, size_t length, TransformKind kind, bool perfect,
                                         DriverLog* log) {
  WriteOptions options;
  options.coding = CodingMethod::Optimized;
  options.copyMode = MarkerCopyMode::CopyNone;
  options.log = log;
  options.perfect = perfect;
  // With a log given, quiet keeps messages out of stderr and only in the log; with `log` null they
  // are still printed.
  options.quiet = true;
  DriverCall call(kBufferName, nullptr, kBufferName, &options);
  OutputBuffer output;
  try {
    codec::DecompressSession* source = &call.base;
    codec::decompressCreate(source, codec::kLibVersion, sizeof(codec::DecompressSession));
    codec::compressCreate(&call.encoder, codec::kLibVersion, sizeof(codec::CompressSession));
    codec::memorySource(source, jpeg, length);
    codec::readHeader(source, true);
    TransformRequest request{};
    request.kind = kind;
    request.perfect = perfect;
    // A crop of the full size from the top left keeps every pixel.
    request.cropWidth = source->imageWidth;
    request.cropHeight = source->imageHeight;
    request.cropWidthMode = request.cropHeightMode = 1;
    request.cropXMode = request.cropYMode = FromStart;
    requestTransform(source, &request);
    logRegion(options, source, request);
    codec::BlockArray* sourceArrays = codec::readCoefficients(source);
    codec::BlockArray* outputArrays = fitEncoder(call, sourceArrays, &request, options);
    // The memory destination fills `output`, whose destructor frees the buffer on every path.
    codec::memoryDestination(&call.encoder, &output.data, &output.size);
    encodeTransformed(call, outputArrays, sourceArrays, &request, nullptr);
    codec::finishDecompress(source);
    // Only damage warnings of the three sessions reject the result; notes do not.
    if (call.warnings() != 0) return {};
    return std::vector<uint8_t>(output.data, output.data + output.size);
  } catch (const DriverFailure&) {
    return {};
  }
}

} // namespace transform
