// SPDX-License-Identifier: MIT
// The streaming crop: a plain crop of a sequential file written while the
// file is read, one iMCU row at a time, without whole-image coefficient
// arrays. Its output is the whole-image path's, byte for byte.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "codec/common/data_source.h"
#include "codec/common/memory_budget.h"
#include "codec/common/session.h"
#include "codec/common/memory_manager.h"
#include "codec/encoder/compress_params.h"
#include "transform/driver_support.h"

namespace transform {

namespace {

constexpr size_t kLookAheadChunk = 64 * 1024; // bytes read at a time when looking past the scan
constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kEoiCode = 0xD9;
constexpr size_t kBlockBytes = sizeof(codec::CoefBlock);

// T.81 B.1.1.2, F.1.2.3: inside entropy-coded data a 0xFF byte is followed
// by a stuffed zero or a restart marker's code (RST0..RST7), or is a fill
// byte before a marker; any other code ends the data.
bool continuesScan(uint8_t code) { return code == 0x00 || code == kMarkerPrefix || (code >= 0xD0 && code <= 0xD7); }

// What streaming holds besides the sessions' tables: one iMCU row of the
// source's blocks, which the encoder reads in place. The budget is checked
// against this, not against the whole image the other path would hold.
uint64_t streamingBytes(const codec::DecompressSession* source) {
  uint64_t blocks = 0;
  for (int ci = 0; ci < source->componentCount; ci++) {
    const codec::ComponentInfo& comp = source->components[ci];
    blocks += uint64_t(codec::roundUp(int32_t(comp.widthInBlocks), comp.hSampling)) * uint64_t(comp.vSampling);
  }
  return blocks * kBlockBytes;
}

// One source iMCU row as the encoder takes it: each component's block rows
// from the crop's first column on.
struct ShiftedRows {
  codec::BlockRow rows[codec::kMaxComponents][codec::kMaxSampling]; // the row pointers, shifted
  codec::BlockRows components[codec::kMaxComponents];               // per component, into rows

  ShiftedRows(codec::DecompressSession* source, codec::BlockRows* sourceRows, uint32_t xOffsetIMCU) {
    for (int ci = 0; ci < source->componentCount; ci++) {
      const codec::ComponentInfo& comp = source->components[ci];
      const uint32_t xb = uint32_t(comp.hSampling) * xOffsetIMCU;
      for (int y = 0; y < comp.vSampling; y++) rows[ci][y] = sourceRows[ci][y] + xb;
      components[ci] = rows[ci];
    }
  }
};

// Reads the whole source once, feeding the crop's rows to the encoder's
// current pass; false when it stopped at damaged data that discards the
// output anyway (`stopOnDamage`): a header that claims far more than its
// data holds is not read to its end.
bool feedPass(DriverCall& call, const TransformRequest* request, bool stopOnDamage) {
  codec::DecompressSession* source = &call.base;
  if (call.options != nullptr) source->threads = call.options->threads; // decoding beside encoding
  const uint32_t firstRow = request->yOffsetIMCU, endRow = firstRow + call.encoder.totalIMCURows;
  for (uint32_t row = 0; row < source->totalIMCURows; row++) {
    stopIfAsked(source);
    codec::BlockRows* rows = codec::readCoefficientRow(source);
    if (rows == nullptr) codec::fatal(source, codec::kCantSuspend);
    if (stopOnDamage && call.warnings() != 0) return false;
    if (row < firstRow || row >= endRow) continue;
    ShiftedRows shifted(source, rows, request->xOffsetIMCU);
    codec::writeCoefficientRow(&call.encoder, shifted.components);
  }
  return true;
}

// Ends the read of the source and starts it again from its first byte, for
// the encoder's next pass; what it says again is neither written nor counted.
void readAgain(DriverCall& call) {
  codec::finishDecompress(&call.base);
  call.baseErrors.repeating = true;
  if (std::fseek(call.baseFile, 0, SEEK_SET) != 0) codec::fatalText(&call.base, kCannotOpenInput, std::strerror(errno));
  codec::stdioSource(&call.base, call.baseFile);
  codec::readHeader(&call.base, true);
}

// Writes the output while the source is read; fails as the call does.
// False when damaged input stopped it (the output is then discarded).
bool streamRows(DriverCall& call, const char* destinationPath, TransformRequest* request, const char* comment,
                const WriteOptions& options) {
  codec::CompressSession* encoder = &call.encoder;
  fitEncoder(call, nullptr, request, options);
  rewriteMetadata(call, *request);
  std::FILE* file = call.output.create(destinationPath);
  if (file == nullptr) codec::fatalText(encoder, kCannotWriteOutput, outputErrorText(errno).c_str());
  codec::stdioDestination(encoder, file);
  codec::writeCoefficients(encoder, nullptr);
  writeLeadingSegments(call, comment);
  const bool stopOnDamage = !options.acceptDamaged;
  if (!feedPass(call, request, stopOnDamage)) return false;
  while (!codec::coefficientPassesDone(encoder)) {
    readAgain(call);
    if (!feedPass(call, request, stopOnDamage)) return false;
  }
  codec::finishCompress(encoder);
  return true;
}

// Reads the rest of the source, as the whole-image path does before it writes.
void drainSource(codec::DecompressSession* source) {
  while (source->state == codec::kDStateReady || source->state == codec::kDStateRdCoefs)
    if (codec::readCoefficientRow(source) == nullptr) codec::fatal(source, codec::kCantSuspend);
}

} // namespace

// T.81 B.1.1.2: the scan's data end at the first marker that is not a restart.
bool onlyScanDataFollows(std::FILE* file, const codec::DataSource* source) {
  const long position = std::ftell(file);
  if (position < 0) return false; // not a regular file: the whole-image path reads it once
  off_t offset = position - static_cast<off_t>(source->bytesInBuffer);
  std::vector<uint8_t> chunk(kLookAheadChunk);
  for (;;) {
    const ssize_t count = pread(fileno(file), chunk.data(), chunk.size(), offset);
    if (count <= 0) return count == 0;
    const uint8_t* end = chunk.data() + count;
    const uint8_t* p = chunk.data();
    while ((p = static_cast<const uint8_t*>(std::memchr(p, kMarkerPrefix, size_t(end - p)))) != nullptr) {
      if (p + 1 == end) break;
      if (!continuesScan(p[1])) return p[1] == kEoiCode;
      ++p;
    }
    offset += count - (p != nullptr ? 1 : 0);    // a 0xFF ending the chunk is read again with its code
    if (count == 1 && p != nullptr) return true; // a lone 0xFF at the end of the file
  }
}

bool canStreamCrop(DriverCall& call, const TransformRequest& request, const WriteOptions& options) {
  codec::DecompressSession* source = &call.base;
  if (options.wholeImage || options.verify || options.progressive) return false; // sequential output only
  if (request.redaction != nullptr) return false; // regions are filled in the whole image's arrays
  if (request.kind != TransformNone || request.resultWidth > source->outputWidth ||
      request.resultHeight > source->outputHeight)
    return false; // a grey canvas or a transform of the blocks
  if (!codec::canReadCoefficientRows(source)) return false;
  const codec::ComponentInfo& first = source->components[0];
  if (source->componentCount == 1 && (first.hSampling != 1 || first.vSampling != 1))
    return false; // the output puts a single component on a grid of its own
  std::string refusal;
  if (!codec::fitsMemoryBudget(source, streamingBytes(source), "", &refusal)) return false;
  return onlyScanDataFollows(call.baseFile, source->source);
}

int streamCrop(DriverCall& call, const char* destinationPath, TransformRequest* request, const char* comment,
               const WriteOptions& options) {
  // The whole-image path writes only once the source is read: a failure of
  // the output waits until the source has said all it has to say.
  DriverErrorManager& encoderErrors = call.encoderErrors;
  encoderErrors.deferFailure = true;
  bool complete = false;
  try {
    complete = streamRows(call, destinationPath, request, comment, options);
  } catch (const DriverFailure&) {
    if (!encoderErrors.failureDeferred) throw;
    encoderErrors.deferFailure = false;
    drainSource(&call.base);
    codec::finishDecompress(&call.base); // a failure of the source's own comes first and alone
    encoderErrors.manager.outputMessage(&call.encoder);
    throw;
  }
  encoderErrors.deferFailure = false;
  if (!complete) { // damaged: the output is discarded, the rest of the source not read
    codec::abortSession(&call.encoder);
    codec::decompressAbort(&call.base); // its reading-ahead thread ends first, then the image is freed
    return commitOutput(call);
  }
  codec::finishDecompress(&call.base);
  if (call.exif.replaceThumbnail) replaceOutputThumbnail(call);
  return commitOutput(call);
}

} // namespace transform
