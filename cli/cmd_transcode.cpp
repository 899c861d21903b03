// quiltkit-cli transcode: rewrites a JPEG file from its own DCT coefficients,
// with another entropy coding or as a progressive file, without loss.
// Warnings about damaged source data are shown; the file is then written
// only with --accept-damaged (the damaged blocks read as zeros, grey), else
// the command exits with 1 and OUT is left as it was, as after any failure.
#include <cerrno>
#include <cstring>
#include <memory>

#include "cli/codec_errors.h"
#include "cli/commands.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_session.h"
#include "transform/driver_support.h"
#include "transform/pending_output.h"

namespace cli {

namespace {

constexpr const char* kName = "transcode";
constexpr int kComMarker = 0xFE; // comment segment

// Both codec sessions of one transcoding and the source file; released on
// every way out. Their warnings go to the outcome's lines, naming the source.
struct Sessions {
  std::string warningPrefix;          // "quiltkit-cli transcode: IN: warning: "
  CliErrorManager decoderErrors;      // the source's warnings and failures
  CliErrorManager encoderErrors;      // the output's
  codec::DecompressSession decoder{}; // reads the source
  codec::CompressSession encoder{};   // writes the output
  std::FILE* source = nullptr;        // open source file

  Sessions(const char* in, std::vector<std::string>* lines)
      : warningPrefix(std::string("quiltkit-cli ") + kName + ": " + in + ": warning: "),
        decoderErrors(warningPrefix.c_str()), encoderErrors(warningPrefix.c_str()) {
    decoderErrors.lines = lines;
    encoderErrors.lines = lines;
    decoder.errorManager = &decoderErrors;
    encoder.errorManager = &encoderErrors;
  }
  ~Sessions() {
    codec::compressDestroy(&encoder);
    codec::decompressDestroy(&decoder);
    if (source != nullptr) std::fclose(source);
  }
};

// "cannot open IN: reason".
std::string systemFailure(const char* what, const char* path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Re-reads the written file and compares it with the source's blocks; when
// it differs, the reasons go to the outcome and the result is false.
bool verified(const char* path, const char* out, Sessions* s, codec::BlockArray* arrays, FileOutcome* outcome) {
  transform::DriverLog log;
  const transform::DriverOptions logOnly{.log = &log, .quiet = true};
  try {
    transform::verifyOutput(path, out, &s->encoder, &s->decoder, arrays, &logOnly);
    return true;
  } catch (const transform::DriverFailure&) {
    for (const transform::DriverLogEntry& entry : log.messages) outcome->lines.push_back(entry.file + ": " + entry.text);
    outcome->reason = notWrittenReason(out, false);
    return false;
  }
}

FileResult transcode(const char* in, const char* out, const WriteOptions& options, FileOutcome* outcome) {
  auto s = std::make_unique<Sessions>(in, &outcome->lines);
  s->source = std::fopen(in, "rb");
  if (s->source == nullptr) {
    outcome->reason = systemFailure("cannot open", in);
    return FileResult::Failed;
  }
  codec::decompressCreate(&s->decoder, codec::kLibVersion, sizeof(codec::DecompressSession));
  codec::compressCreate(&s->encoder, codec::kLibVersion, sizeof(codec::CompressSession));
  codec::stdioSource(&s->decoder, s->source);
  transform::copyMarkersSetup(&s->decoder, static_cast<transform::MarkerCopyMode>(options.copy));
  codec::readHeader(&s->decoder, true);
  codec::BlockArray* arrays = codec::readCoefficients(&s->decoder);
  codec::copyCriticalParameters(&s->decoder, &s->encoder);
  transform::chooseCoding(&s->decoder, &s->encoder, options.coding, options.driver);

  transform::PendingOutput output;
  if (output.create(out) == nullptr) {
    outcome->reason = systemFailure("cannot create", out);
    return FileResult::Failed;
  }
  codec::stdioDestination(&s->encoder, output.file());
  codec::writeCoefficients(&s->encoder, arrays);
  if (!options.comment.empty())
    codec::writeMarker(&s->encoder, kComMarker, reinterpret_cast<const uint8_t*>(options.comment.data()),
                       static_cast<uint32_t>(options.comment.size()));
  transform::copyMarkersExecute(&s->decoder, &s->encoder);
  codec::finishCompress(&s->encoder);
  if (std::fflush(output.file()) != 0) {
    outcome->reason = systemFailure("cannot write", out);
    return FileResult::Failed;
  }
  if (options.driver.verify && !verified(output.temporaryPath().c_str(), out, s.get(), arrays, outcome))
    return FileResult::Failed;
  codec::finishDecompress(&s->decoder);
  const bool damaged = s->decoderErrors.numWarnings + s->encoderErrors.numWarnings != 0;
  if (damaged && !options.driver.acceptDamaged) {
    outcome->reason = notWrittenReason(out, true);
    return FileResult::Failed;
  }
  if (!output.commit()) {
    outcome->reason = systemFailure("cannot replace", out);
    return FileResult::Failed;
  }
  if (damaged) outcome->note(kName, options.quiet, std::string(out) + " written with the damaged blocks grey");
  return FileResult::Written;
}

} // namespace

FileOutcome transcodeFile(const char*, const char* in, const char* out, const FileCommandOptions& options) {
  FileOutcome outcome;
  try {
    outcome.result = transcode(in, out, options.write, &outcome);
  } catch (const CodecFailure& e) {
    outcome.result = FileResult::Failed;
    outcome.reason = std::string(in) + ": " + e.what();
  }
  return outcome;
}

} // namespace cli
