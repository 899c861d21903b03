// Error handling, resources and common steps of the transcoding drivers.
#include "transform/driver_support.h"

#include <cerrno>
#include <cstring>

#include "codec/encoder/compress_params.h"
#include "transform/marker_copy.h"

namespace transform {

namespace {

// Texts of DriverMessage, from kCannotOpenInput on.
const char* const kDriverMessages[] = {
    "Cannot open input file: %s",
    "Cannot create output file: %s",
    "Cannot replace output file: %s",
    "Verification failed: written frame differs from the intended one",
    "Verification failed: quantization table of component %d differs from the intended one",
    "Verification failed: component %d block row %d column %d differs from the intended one",
    "Verification failed: reading the written file gave warnings",
    nullptr,
};
static_assert(sizeof(kDriverMessages) / sizeof(kDriverMessages[0]) == kDriverMessageEnd - kCannotOpenInput + 1);

constexpr int kComMarker = 0xFE; // comment segment

[[noreturn]] void driverErrorExit(codec::SessionCommon* session) {
  session->errorManager->outputMessage(session);
  throw DriverFailure{};
}

// Writes the message with the name of the file it concerns ahead of it.
void driverOutputMessage(codec::SessionCommon* session) {
  char text[codec::kMsgBufferSize];
  session->errorManager->formatMessage(session, text);
  auto* errors = reinterpret_cast<DriverErrorManager*>(session->errorManager);
  std::fprintf(stderr, "%s: %s\n", errors->fileName, text);
}

} // namespace

void initDriverErrorManager(DriverErrorManager* errors, const char* fileName) {
  codec::initErrorManager(&errors->manager);
  errors->manager.errorExit = driverErrorExit;
  errors->manager.outputMessage = driverOutputMessage;
  errors->manager.addonMessageTable = kDriverMessages;
  errors->manager.firstAddonMessage = kCannotOpenInput;
  errors->manager.lastAddonMessage = kDriverMessageEnd - 1;
  errors->fileName = fileName;
}

DriverCall::DriverCall(const char* basePath, const char* dropPath, const char* destinationPath) {
  initDriverErrorManager(&baseErrors, basePath);
  initDriverErrorManager(&dropErrors, dropPath != nullptr ? dropPath : "");
  initDriverErrorManager(&encoderErrors, destinationPath);
  base.errorManager = &baseErrors.manager;
  drop.errorManager = &dropErrors.manager;
  encoder.errorManager = &encoderErrors.manager;
}

DriverCall::~DriverCall() {
  codec::compressDestroy(&encoder);
  codec::decompressDestroy(&drop);
  codec::decompressDestroy(&base);
  if (baseFile != nullptr) std::fclose(baseFile);
  if (dropFile != nullptr) std::fclose(dropFile);
  output.discard();
}

int DriverCall::warnings() const {
  return baseErrors.manager.numWarnings + dropErrors.manager.numWarnings + encoderErrors.manager.numWarnings;
}

std::FILE* openInput(codec::DecompressSession* session, const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) codec::fatalText(session, kCannotOpenInput, std::strerror(errno));
  return file;
}

void chooseCoding(codec::CompressSession* encoder, int codingMethod, const DriverOptions& options) {
  if (codingMethod == CodingArithmetic)
    encoder->arithCode = true;
  else
    encoder->optimizeCoding = codingMethod == CodingOptimized;
  if (options.progressive) codec::simpleProgression(encoder);
}

void writeTransformed(DriverCall& call, const char* destinationPath, codec::BlockArray* sourceArrays,
                      TransformRequest* request, const char* comment, int codingMethod, const DriverOptions& options) {
  codec::DecompressSession* source = &call.base;
  codec::copyCriticalParameters(source, &call.encoder);
  codec::BlockArray* outputArrays = adjustTransformParameters(source, &call.encoder, sourceArrays, request);
  chooseCoding(&call.encoder, codingMethod, options);
  std::fclose(call.baseFile);
  call.baseFile = nullptr;

  std::FILE* file = call.output.create(destinationPath);
  if (file == nullptr) codec::fatalText(&call.encoder, kCannotCreateOutput, std::strerror(errno));
  codec::stdioDestination(&call.encoder, file);
  codec::writeCoefficients(&call.encoder, outputArrays);
  if (comment != nullptr && comment[0] != '\0')
    codec::writeMarker(&call.encoder, kComMarker, reinterpret_cast<const uint8_t*>(comment),
                       static_cast<uint32_t>(std::strlen(comment)));
  copyMarkersExecute(source, &call.encoder);
  executeTransform(source, &call.encoder, sourceArrays, request);
  codec::finishCompress(&call.encoder);
  if (options.verify)
    verifyOutput(call.output.temporaryPath().c_str(), destinationPath, &call.encoder, source, outputArrays);
}

void commitOutput(DriverCall& call) {
  if (!call.output.commit()) codec::fatalText(&call.encoder, kCannotReplaceOutput, std::strerror(errno));
}

} // namespace transform
