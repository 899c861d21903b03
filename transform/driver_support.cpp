// SPDX-License-Identifier: MIT
// Error handling, resources and common steps of the transcoding drivers.
#include "transform/driver_support.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "codec/common/memory_budget.h"
#include "codec/common/memory_manager.h"
#include "codec/encoder/compress_params.h"
#include "transform/indexed_source.h"
#include "transform/input_file.h"
#include "transform/mpf_index.h"
#include "transform/jpeg_layout.h"
#include "transform/marker_copy.h"

namespace transform {

namespace {

// Texts of DriverMessage, from kCannotOpenInput on.
const char* const kDriverMessages[] = {
    "Cannot open input file: %s",
    "%s",
    "Verification failed: written frame differs from the intended one",
    "Verification failed: quantization table of component %d differs from the intended one",
    "Verification failed: component %d block row %d column %d differs from the intended one",
    "Verification failed: reading the written file gave warnings",
    "Cannot transform perfectly: %s",
    "Cannot transform losslessly: nothing is left once the partial blocks at the %s edge are trimmed",
    "Cannot make a grayscale image: %s",
    "Cannot redact: %s",
    "Stopped on request",
    nullptr,
};
// The table needs one text for each code from kCannotOpenInput up to kDriverMessageEnd, plus the
// closing nullptr, so a code added without its text (or the reverse) stops the build.
static_assert(sizeof(kDriverMessages) / sizeof(kDriverMessages[0]) == kDriverMessageEnd - kCannotOpenInput + 1);

constexpr int kComMarker = 0xFE; // comment segment

// A failing write of the encoder's file destination becomes a write
// failure with the system's reason (errno of the failed write).
[[noreturn]] void driverErrorExit(codec::SessionCommon* session) {
  // Saved first, before any call below can change errno.
  const int error = errno;
  codec::ErrorManager* manager = session->errorManager;
  // The codec's own write failure becomes kCannotWriteOutput with the system's text, or EIO's text
  // when errno was 0.
  if (manager->msgCode == codec::kFileWrite) {
    manager->msgCode = kCannotWriteOutput;
    std::strncpy(manager->msgParm.s, std::strerror(error != 0 ? error : EIO), codec::kMsgParmChars - 1);
    // strncpy leaves no terminator when the text fills the buffer, so the last byte is set here.
    manager->msgParm.s[codec::kMsgParmChars - 1] = '\0';
  }
  // Each session of a DriverCall points at the `manager` field of a DriverErrorManager (see the
  // DriverCall constructor), which this cast recovers.
  auto* errors = reinterpret_cast<DriverErrorManager*>(manager);
  errors->failing = true;
  // A deferred failure keeps its message back and only records that it happened; the throw below
  // comes either way.
  if (errors->deferFailure)
    errors->failureDeferred = true;
  else
    manager->outputMessage(session);
  // The drivers catch this and return 0 or an empty result.
  throw DriverFailure{};
}

// Warnings: the first about lost data and the first note are written, all
// are counted (damage and notes apart); trace messages up to the trace level.
void driverEmitMessage(codec::SessionCommon* session, int level) {
  auto* errors = reinterpret_cast<DriverErrorManager*>(session->errorManager);
  // While `repeating` is set, every message is dropped, uncounted.
  if (errors->repeating) return;
  // Trace messages (level 0 and up) are shown up to traceLevel and never counted as warnings.
  if (level >= 0) {
    if (errors->manager.traceLevel >= level) errors->manager.outputMessage(session);
    return;
  }
  // Data-losing warnings count in `damage`, the rest in `notes`; each kind prints only its first.
  // Three damage warnings print one line, leave damage at 3 and add 3 to numWarnings.
  int& count = codec::warningLosesData(errors->manager.msgCode) ? errors->damage : errors->notes;
  if (count++ == 0) errors->manager.outputMessage(session);
  ++errors->manager.numWarnings;
}

// What a refusal for memory names: the image, and for the base of a drop the drop image too.
std::string imageSizes(const DriverErrorManager* errors, const codec::DecompressSession* session) {
  std::string size = codec::pixelSize(session->imageWidth, session->imageHeight);
  const codec::DecompressSession* drop = errors->dropImage;
  // The drop image is named only once its size is known (a nonzero width).
  if (drop != nullptr && drop->imageWidth != 0)
    size += " with a drop image of " + codec::pixelSize(drop->imageWidth, drop->imageHeight);
  return size;
}

// Writes the message with the name of the file it concerns ahead of it, and
// keeps it in the call's log.
void driverOutputMessage(codec::SessionCommon* session) {
  auto* errors = reinterpret_cast<DriverErrorManager*>(session->errorManager);
  char buffer[codec::kMsgBufferSize];
  // For a decoder, a non-empty text from arraysRefusedText replaces the formatted message.
  session->errorManager->formatMessage(session, buffer);
  std::string text = buffer;
  if (session->isDecoder) {
    auto* decoder = reinterpret_cast<codec::DecompressSession*>(session);
    std::string refused = codec::arraysRefusedText(session, imageSizes(errors, decoder));
    if (!refused.empty()) text = refused;
  }
  const int code = errors->manager.msgCode;
  DriverLog* log = errors->options != nullptr ? errors->options->log : nullptr;
  // Printed unless a log exists and quiet is set; with no options there is no log, so it prints.
  if (log == nullptr || !errors->options->quiet) {
    if (isWriteFailure(code))
      std::fprintf(stderr, "cannot write %s: %s\n", errors->fileName, text.c_str());
    else
      std::fprintf(stderr, "%s: %s\n", errors->fileName, text.c_str());
  }
  // A fatal message never counts as lost data, even when its code is a data-losing warning.
  const bool lostData = !errors->failing && codec::warningLosesData(code);
  // The source's decoding may run on a second thread beside the encoder: one log, one writer at a time.
  static std::mutex logLock;
  std::lock_guard<std::mutex> hold(logLock);
  if (log != nullptr) log->messages.push_back({errors->fileName, text, code, errors->failing, lostData});
}

// A region of a checked request: each of its numbers is within an image's (or a canvas's) size.
FrameRect requestRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  // The casts hold because a checked request keeps every number within an image's or canvas's
  // size.
  return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height)};
}

// The trimmed edges of an orientation transform, and its frame when a crop went with it.
void logOrientation(DriverLog* log, const TransformRequest& request, const std::string& grid) {
  // Replaces the `asked` frame that logRegion set with the crop numbers as they stand.
  log->asked = requestRegion(request.cropX, request.cropY, request.cropWidth, request.cropHeight);
  log->placed = requestRegion(request.outputX, request.outputY, request.resultWidth, request.resultHeight);
  auto trim = [log](uint32_t pixels, const char* edge) {
    if (pixels != 0)
      log->notes.push_back("trimmed " + std::to_string(pixels) + " pixels at the " + edge +
                           " edge to keep the transform lossless");
  };
  trim(request.trimmedWidth, "right");
  trim(request.trimmedHeight, "bottom");
  // The alignment note appears only when a crop was given and the placed frame differs from it.
  if (request.cropGiven && !(log->placed == log->asked))
    log->notes.push_back("frame aligned to the " + grid + " block grid: " + regionText(log->placed));
}

// A count and its noun, "1 row" or "6 rows".
std::string counted(uint32_t count, const char* noun) {
  // Adds an "s" for any count but 1, zero included.
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Along one axis of a frame larger than the image: grey before the image,
// the padding of its partial last block (kept whole), grey after it.
struct Margin {
  uint32_t before = 0;  // grey ahead of the image
  uint32_t padding = 0; // past the image's edge inside its last block
  uint32_t after = 0;   // grey past its last block
};

// Example: result 100, start 16, extent 70, unit 16 gives covered 80, shown min(80, 84) = 80, so
// padding 10 and after 100 - 16 - 80 = 4. A result no larger than the image adds nothing.
Margin margin(uint32_t result, uint32_t start, uint32_t extent, uint32_t unit) {
  if (result <= extent) return {};
  const uint32_t covered = (extent + unit - 1) / unit * unit;
  const uint32_t shown = std::min(covered, result - start); // of the image's blocks
  return {start, shown - extent, result - start - shown};
}

// What a frame larger than the image adds: how many columns and rows of grey, where.
void logGreyAdded(DriverLog* log, const TransformRequest& request, uint32_t width, uint32_t height) {
  // The offsets in iMCUs are turned into pixels.
  const Margin across = margin(request.resultWidth, request.xOffsetIMCU * request.iMCUWidth, width, request.iMCUWidth);
  const Margin down =
      margin(request.resultHeight, request.yOffsetIMCU * request.iMCUHeight, height, request.iMCUHeight);
  std::string grey;
  auto add = [&grey](uint32_t count, const char* noun, const char* edge) {
    if (count != 0) grey += (grey.empty() ? "" : ", ") + counted(count, noun) + " at the " + edge;
  };
  add(across.before, "column", "left");
  add(across.after, "column", "right");
  add(down.before, "row", "top");
  add(down.after, "row", "bottom");
  // Nothing is noted when no grey was added and no block was partial.
  if (grey.empty() && across.padding == 0 && down.padding == 0) return;
  std::string text = "the frame reaches past the " + std::to_string(width) + "x" + std::to_string(height) +
                     " image: " + (grey.empty() ? "no grey added" : "grey added: " + grey);
  if (across.padding != 0 || down.padding != 0) {
    std::string padding = across.padding != 0 ? counted(across.padding, "column") : "";
    if (down.padding != 0) padding += (padding.empty() ? "" : " and ") + counted(down.padding, "row");
    text += "; its partial edge blocks are kept whole: their padding shows in " + padding + " past its edge";
  }
  log->notes.push_back(text);
}

// "the 1234 bytes after the end of the image in PATH".
std::string trailingText(uint64_t count, const char* path) {
  return "the " + std::to_string(count) + (count == 1 ? " byte" : " bytes") + " after the end of the image in " + path;
}

// Bytes after the source's EOI (a Motion Photo's video, a second picture):
// appended after the output's own EOI when the call keeps the whole
// picture, so that offsets counted from the end of the file still hold;
// else left out, with a note.
void carryTrailingData(DriverCall& call) {
  JpegLayout layout;
  // There is nothing to carry without an open source file, without a readable layout, without an
  // EOI, or with no bytes after it.
  if (call.baseFile == nullptr || !readJpegLayout(fileno(call.baseFile), &layout) || !layout.ended ||
      layout.trailingBytes() == 0)
    return;
  const std::string what = trailingText(layout.trailingBytes(), call.baseErrors.fileName);
  // A file copied whole already holds its trailing bytes.
  if (call.copiedWhole) {
    logNote(call.options, "kept " + what + " (the file is copied whole)");
    return;
  }
  // Runs before the decision whether to keep the trailing bytes.
  carryMpfIndex(call, layout);
  if (!call.keepTrailing) {
    const bool stripped = call.options != nullptr && call.options->stripMetadata;
    logNote(call.options,
            "left out " + what + (stripped ? ": only the picture is kept" : ": the output is a new picture"));
    return;
  }
  // Copies the trailing bytes from the source's image end to the output file; a failure is fatal
  // with errno's text.
  if (!appendFileBytes(fileno(call.baseFile), layout.imageEnd, layout.trailingBytes(), call.output.file()))
    codec::fatalText(&call.encoder, kCannotWriteOutput, std::strerror(errno));
  logNote(call.options, "kept " + what + " after the end of the output's image");
}

} // namespace

void logNote(const WriteOptions* options, const std::string& text) {
  // A no-op without a log. An equal note already present is not added again.
  if (options == nullptr || options->log == nullptr) return;
  std::vector<std::string>& notes = options->log->notes;
  if (std::find(notes.begin(), notes.end(), text) == notes.end()) notes.push_back(text);
}

bool isWriteFailure(int code) { return code == kCannotWriteOutput || code == codec::kFileWrite; }

// True only when damage was counted and no logged message was fatal. `warnings` grows in
// ~DriverCall, so this is meaningful after the call ends.
bool DriverLog::onlyDamaged() const {
  if (warnings == 0) return false;
  for (const DriverLogEntry& entry : messages)
    if (entry.fatal) return false;
  return true;
}

// Installs this file's handlers and message table; the add-on range ends at kDriverMessageEnd - 1,
// the last code with a text.
void initDriverErrorManager(DriverErrorManager* errors, const char* fileName, const WriteOptions* options) {
  codec::initErrorManager(&errors->manager);
  errors->manager.errorExit = driverErrorExit;
  errors->manager.outputMessage = driverOutputMessage;
  errors->manager.emitMessage = driverEmitMessage;
  errors->manager.addonMessageTable = kDriverMessages;
  errors->manager.firstAddonMessage = kCannotOpenInput;
  errors->manager.lastAddonMessage = kDriverMessageEnd - 1;
  errors->fileName = fileName;
  errors->options = options;
  errors->dropImage = nullptr;
  errors->failing = false;
  errors->deferFailure = false;
  errors->repeating = false;
  errors->failureDeferred = false;
  errors->damage = 0;
  errors->notes = 0;
}

// Each of the three sessions reports through its own manager; with no drop path that manager's
// file name is empty. Setting baseErrors.dropImage lets a memory refusal on the base name the drop
// image's size too.
DriverCall::DriverCall(const char* basePath, const char* dropPath, const char* destinationPath,
                       const WriteOptions* options)
    : options(options), destination(destinationPath) {
  initDriverErrorManager(&baseErrors, basePath, options);
  initDriverErrorManager(&dropErrors, dropPath != nullptr ? dropPath : "", options);
  initDriverErrorManager(&encoderErrors, destinationPath, options);
  if (dropPath != nullptr) baseErrors.dropImage = &drop;
  base.errorManager = &baseErrors.manager;
  drop.errorManager = &dropErrors.manager;
  encoder.errorManager = &encoderErrors.manager;
}

// Adds this call's damage count to the log once, as the call ends, then destroys the sessions,
// closes the inputs and discards the output.
DriverCall::~DriverCall() {
  if (options != nullptr && options->log != nullptr) options->log->warnings += warnings();
  codec::compressDestroy(&encoder);
  codec::decompressDestroy(&drop);
  codec::decompressDestroy(&base);
  if (baseFile != nullptr) std::fclose(baseFile);
  if (dropFile != nullptr) std::fclose(dropFile);
  output.discard();
}

// Notes are left out: only data-losing warnings count.
int DriverCall::warnings() const { return baseErrors.damage + dropErrors.damage + encoderErrors.damage; }

std::FILE* openInput(codec::DecompressSession* session, const char* path) {
  std::FILE* file = openInputFile(path);
  // A failure to open is fatal, so the returned file is never null.
  if (file == nullptr) codec::fatalText(session, kCannotOpenInput, std::strerror(errno));
  return file;
}

// When the input (other than standard input) is the very file of the destination, the output is
// told the input's stamp.
std::FILE* openCallInput(DriverCall& call, codec::DecompressSession* session, const char* path) {
  std::FILE* file = openInput(session, path);
  FileStamp input, destination;
  if (!isStandardInput(path) && readFileStamp(fileno(file), &input) && readFileStamp(call.destination, &destination) &&
      input.sameFile(destination))
    call.output.expectDestination(input);
  return file;
}

void checkDestination(codec::CompressSession* encoder, const char* destinationPath) {
  const int problem = destinationProblem(destinationPath);
  if (problem != 0) codec::fatalText(encoder, kCannotWriteOutput, outputErrorText(problem).c_str());
}

// Arithmetic coding when asked for, or under Same when the source uses it; otherwise Huffman,
// optimized for Optimized or Same. Progression is chosen apart: a progressive arithmetic source
// under Same gives a progressive arithmetic output.
void chooseCoding(codec::DecompressSession* source, codec::CompressSession* encoder, const WriteOptions& options) {
  const bool same = options.coding == CodingMethod::Same;
  if (options.coding == CodingMethod::Arithmetic || (same && source->arithCode))
    encoder->arithCode = true;
  else
    encoder->optimizeCoding = options.coding == CodingMethod::Optimized || same;
  if (options.progressive || (same && source->progressiveMode)) codec::simpleProgression(encoder);
}

// The critical parameters are copied first, because adjustTransformParameters edits the copied
// size, sampling and tables.
codec::BlockArray* fitEncoder(DriverCall& call, codec::BlockArray* sourceArrays, TransformRequest* request,
                              const WriteOptions& options) {
  codec::DecompressSession* source = &call.base;
  codec::copyCriticalParameters(source, &call.encoder);
  codec::BlockArray* outputArrays = adjustTransformParameters(source, &call.encoder, sourceArrays, request);
  chooseCoding(source, &call.encoder, options);
  return outputArrays;
}

void writeLeadingSegments(DriverCall& call, const char* comment) {
  // A null or empty comment writes no COM segment; a given one comes ahead of the copied segments.
  if (comment != nullptr && comment[0] != '\0')
    codec::writeMarker(&call.encoder, kComMarker, reinterpret_cast<const uint8_t*>(comment),
                       static_cast<uint32_t>(std::strlen(comment)));
  copyMarkersExecute(&call.base, &call.encoder);
}

void encodeTransformed(DriverCall& call, codec::BlockArray* outputArrays, codec::BlockArray* sourceArrays,
                       const TransformRequest* request, const char* comment, codec::DecompressSession* indexed) {
  // When rows are written by orientation, the encoder gets no arrays, and writeOrientedRows feeds
  // it instead. The segments go out after writeCoefficients and before any coefficient data.
  codec::writeCoefficients(&call.encoder, request->rowOutput ? nullptr : outputArrays);
  writeLeadingSegments(call, comment);
  if (request->rowOutput)
    writeOrientedRows(&call.base, &call.encoder, sourceArrays, request,
                      call.options != nullptr ? call.options->threads : 1, indexed);
  else
    executeTransform(&call.base, &call.encoder, sourceArrays, request);
  codec::finishCompress(&call.encoder);
}

void writeTransformed(DriverCall& call, const char* destinationPath, codec::BlockArray* sourceArrays,
                      TransformRequest* request, const char* comment, const WriteOptions& options,
                      codec::DecompressSession* indexed) {
  // The metadata is rewritten after the encoder is fitted and before the file exists.
  codec::BlockArray* outputArrays = fitEncoder(call, sourceArrays, request, options);
  rewriteMetadata(call, *request);

  std::FILE* file = call.output.create(destinationPath);
  if (file == nullptr) codec::fatalText(&call.encoder, kCannotWriteOutput, outputErrorText(errno).c_str());
  codec::stdioDestination(&call.encoder, file);
  encodeTransformed(call, outputArrays, sourceArrays, request, comment, indexed);
  // The thumbnail is replaced only once the image is fully encoded.
  if (call.exif.replaceThumbnail) replaceOutputThumbnail(call);
  // Verification reads the file written so far from its temporary path.
  if (options.verify)
    verifyOutput(call.output.temporaryPath().c_str(), destinationPath, &call.encoder, &call.base, outputArrays,
                 &options);
}

void stopIfAsked(codec::SessionCommon* session) {
  const auto* errors = reinterpret_cast<const DriverErrorManager*>(session->errorManager);
  const std::atomic<bool>* stop = errors->options != nullptr ? errors->options->stop : nullptr;
  // Checked on each progress callback; a set flag fails the session with kStopped.
  if (stop != nullptr && stop->load(std::memory_order_relaxed)) codec::fatal(session, kStopped);
}

void applyMemoryBudget(DriverCall& call) {
  // The stop watch is attached only when a stop flag exists, and to the drop only once its memory
  // manager exists.
  if (call.options != nullptr && call.options->stop != nullptr) {
    call.stopWatch.progressMonitor = stopIfAsked;
    call.base.progress = &call.stopWatch;
    if (call.drop.memory != nullptr) call.drop.progress = &call.stopWatch;
    call.encoder.progress = &call.stopWatch;
  }
  const long budget = call.options != nullptr ? call.options->memoryBudget : 0;
  // A budget of 0 or less leaves each session's limit as it is.
  if (budget <= 0) return;
  call.base.memory->maxMemoryToUse = budget;
  if (call.drop.memory != nullptr) call.drop.memory->maxMemoryToUse = budget;
  call.encoder.memory->maxMemoryToUse = budget;
}

// The sessions exist and carry their budgets before the input opens, so a failing open is reported
// through the base session. Markers to save are set up here, before the caller reads the header.
void openSource(DriverCall& call, const char* sourcePath) {
  codec::decompressCreate(&call.base, codec::kLibVersion, sizeof(codec::DecompressSession));
  codec::compressCreate(&call.encoder, codec::kLibVersion, sizeof(codec::CompressSession));
  applyMemoryBudget(call);
  call.baseFile = openCallInput(call, &call.base, sourcePath);
  codec::stdioSource(&call.base, call.baseFile);
  copyMarkersSetup(&call.base, call.options != nullptr ? call.options->copyMode : MarkerCopyMode::CopyAll);
}

bool canWriteOrientedRows(const codec::DecompressSession* source, const TransformRequest& request,
                          const WriteOptions& options) {
  const bool sequentialOutput =
      !options.progressive && (options.coding != CodingMethod::Same || !source->progressiveMode);
  const codec::ComponentInfo& first = source->components[0];
  // A single-component source with sampling other than 1x1 rules out row output.
  const bool ownGrid = source->componentCount == 1 && (first.hSampling != 1 || first.vSampling != 1);
  // Row output needs an orientation, a sequential output, and neither verification nor the
  // whole-image option.
  return isOrientation(request.kind) && sequentialOutput && !ownGrid && !options.verify && !options.wholeImage;
}

int transformSource(DriverCall& call, const char* destinationPath, TransformRequest* request, const char* comment,
                    const WriteOptions& options) {
  checkDestination(&call.encoder, destinationPath); // before any work
  // Decided before requestTransform, which receives the request with rowOutput already set.
  request->rowOutput = canWriteOrientedRows(&call.base, *request, options);
  requestTransform(&call.base, request);
  logRegion(options, &call.base, *request);
  if (request->redaction != nullptr) logRedaction(options, &call.base, *request->redaction);
  // A crop that can be streamed takes its own path and ends here.
  if (canStreamCrop(call, *request, options)) return streamCrop(call, destinationPath, request, comment, options);
  // An orientation written by rows needs no whole-image arrays when the
  // source's MCUs can be decoded where each output row needs them.
  IndexedSource indexed;
  if (request->rowOutput && request->redaction == nullptr &&
      indexed.open(call, axisMapping(request->kind).transposed)) {
    writeTransformed(call, destinationPath, nullptr, request, comment, options, indexed.session());
    return commitOutput(call); // the source read only its header: the index read it to its end
  }
  if (call.options != nullptr) call.base.threads = call.options->threads; // restart-marked scans: two threads
  codec::BlockArray* sourceArrays = codec::readCoefficients(&call.base);
  // Redaction edits the decoded coefficients before any of them are written.
  if (request->redaction != nullptr) redactBlocks(&call.base, sourceArrays, *request->redaction);
  writeTransformed(call, destinationPath, sourceArrays, request, comment, options);
  // Finished only after the output is fully written.
  codec::finishDecompress(&call.base);
  return commitOutput(call);
}

int commitOutput(DriverCall& call) {
  bool accept = call.options != nullptr && call.options->acceptDamaged;
  // Damaged output is discarded and the call returns 0, unless damage is accepted.
  if (call.warnings() != 0 && !accept) {
    call.output.discard();
    return 0;
  }
  // The trailing bytes are appended before the commit, so a failing append leaves nothing
  // committed.
  carryTrailingData(call);
  if (!call.output.commit()) codec::fatalText(&call.encoder, kCannotWriteOutput, outputErrorText(errno).c_str());
  return 1;
}

void logRegion(const WriteOptions& options, const codec::DecompressSession* source, const TransformRequest& request) {
  DriverLog* log = options.log;
  if (log == nullptr) return;
  // Notes from here on are this region's; they are copied to regionNotes at the end.
  const size_t notesBefore = log->notes.size();
  const uint32_t width = source->outputWidth, height = source->outputHeight;
  auto start = [](uint32_t offset, OffsetMode mode, uint32_t size, uint32_t extent) {
    // Example: with FromEnd, an offset of 100 and a size of 200 in an image 1000 wide start at
    // 1000 - 100 - 200 = 700.
    return mode == FromEnd ? extent - offset - size : offset;
  };
  log->aligned = true;
  log->gridWidth = request.iMCUWidth;
  log->gridHeight = request.iMCUHeight;
  log->asked = requestRegion(start(request.cropX, request.cropXMode, request.cropWidth, width),
                             start(request.cropY, request.cropYMode, request.cropHeight, height), request.cropWidth,
                             request.cropHeight);
  // The placed frame's start in pixels, on the iMCU grid.
  const uint32_t x = request.xOffsetIMCU * request.iMCUWidth, y = request.yOffsetIMCU * request.iMCUHeight;
  const std::string grid = std::to_string(request.iMCUWidth) + "\u00d7" + std::to_string(request.iMCUHeight);
  if (isOrientation(request.kind)) {
    logOrientation(log, request, grid);
  } else if (request.kind == TransformNone || request.kind == TransformGrayscale) {
    log->placed = requestRegion(x, y, request.resultWidth, request.resultHeight);
    if (!(log->placed == log->asked))
      log->notes.push_back("frame aligned to the " + grid + " block grid: " + regionText(log->placed));
    logGreyAdded(log, request, width, height);
  } else if (request.dropWidthIMCU == 0 || request.dropHeightIMCU == 0) {
    log->placed = requestRegion(x, y, 0, 0); // nothing of the drop image fits the grid there
    log->notes.push_back("no whole block of the " + grid + " grid lies under " + regionText(log->asked) +
                         ": the base is unchanged");
  } else {
    // The placed drop is cut at the base image's right and bottom edges.
    log->placed = requestRegion(x, y, std::min(request.dropWidthIMCU * request.iMCUWidth, width - x),
                                std::min(request.dropHeightIMCU * request.iMCUHeight, height - y));
    if (!(log->placed == log->asked))
      log->notes.push_back("drop placed on the " + grid + " block grid: " + regionText(log->placed) + " (asked for " +
                           regionText(log->asked) + ")");
  }
  // regionNotes receives a copy of only the notes this call added.
  log->regionNotes.assign(log->notes.begin() + std::ptrdiff_t(notesBefore), log->notes.end());
}

// Each marker for which `which` is true is unlinked through the link that points at it; the others
// stay in order. The unlinked markers are not freed here.
void forgetMarkers(codec::DecompressSession* source, bool (*which)(const codec::SavedMarker* marker)) {
  codec::SavedMarker** link = &source->markerList;
  while (*link != nullptr) {
    if (which(*link))
      *link = (*link)->next;
    else
      link = &(*link)->next;
  }
}

} // namespace transform
