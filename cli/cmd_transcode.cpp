// SPDX-License-Identifier: MIT
// quiltkit-cli transcode: rewrites a JPEG file from its own DCT coefficients,
// with another entropy coding or as a progressive file, without loss.
// Warnings about damaged source data (data lost or concealed) are shown;
// the file is then written only with --accept-damaged (the damaged blocks
// read as zeros, grey), else the command exits with 1 and OUT is left as it
// was, as after any failure. Notes about irregular but complete data (stray
// bytes before a marker) do not stop it: the output is then exact.
#include <cerrno>
#include <cstring>
#include <list>
#include <memory>

#include "cli/codec_errors.h"
#include "cli/commands.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_session.h"
#include "transform/driver_support.h"
#include "transform/input_file.h"
#include "transform/jpeg_layout.h"
#include "transform/mpf_index.h"
#include "transform/pending_output.h"

namespace cli {

namespace {

constexpr const char* kName = "transcode";
constexpr const char* kPrefix = "quiltkit-cli transcode"; // start of its warning lines
constexpr int kComMarker = 0xFE;                          // comment segment

// Both codec sessions of one transcoding and the source file; released on
// every way out. Their warnings go to the outcome's lines.
struct Sessions {
  CliErrorManager decoderErrors{kPrefix}; // the source's warnings and failures
  CliErrorManager encoderErrors{kPrefix}; // the output's
  codec::DecompressSession decoder{};     // reads the source
  codec::CompressSession encoder{};       // writes the output
  std::FILE* source = nullptr;            // open source file

  explicit Sessions(std::vector<std::string>* lines) {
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
std::string systemFailure(const char* what, const char* path, int error) {
  return std::string(what) + " " + path + ": " + transform::outputErrorText(error);
}

// Re-reads the written file and compares it with the source's blocks; when
// it differs, the reasons go to the outcome and the result is false.
bool verified(const char* path, const char* out, Sessions* s, codec::BlockArray* arrays, FileOutcome* outcome) {
  transform::DriverLog log;
  const transform::WriteOptions logOnly{.log = &log, .quiet = true};
  try {
    transform::verifyOutput(path, out, &s->encoder, &s->decoder, arrays, &logOnly);
    return true;
  } catch (const transform::DriverFailure&) {
    for (const transform::DriverLogEntry& entry : log.messages)
      outcome->lines.push_back(entry.file + ": " + entry.text);
    outcome->reason = notWrittenReason(out, false);
    return false;
  }
}

// Appends the bytes after the source's end of image (a Motion Photo's
// video) after the output's, byte for byte, with a note, its MPF index
// mended to reach them; false (errno set)
// when they cannot be written.
bool keepTrailingData(std::FILE* source, const char* in, std::FILE* out, bool quiet, FileOutcome* outcome) {
  transform::JpegLayout layout;
  if (!transform::readJpegLayout(fileno(source), &layout) || !layout.ended || layout.trailingBytes() == 0) return true;
  std::string mpfNote; // the MPF index's offsets now count from the output's header
  if (!transform::mendMpfIndex(out, layout, true, &mpfNote)) return false;
  if (!mpfNote.empty()) outcome->note(kName, quiet, mpfNote);
  if (!transform::appendFileBytes(fileno(source), layout.imageEnd, layout.trailingBytes(), out)) return false;
  outcome->note(kName, quiet,
                "kept the " + std::to_string(layout.trailingBytes()) + " bytes after the end of the image in " + in +
                    " after the end of the output's image");
  return true;
}

// Names the bytes after the source's end of image that --strip-metadata leaves out; true.
bool leaveOutTrailingData(std::FILE* source, const char* in, bool quiet, FileOutcome* outcome) {
  transform::JpegLayout layout;
  if (!transform::readJpegLayout(fileno(source), &layout) || !layout.ended || layout.trailingBytes() == 0) return true;
  outcome->note(kName, quiet,
                "left out the " + std::to_string(layout.trailingBytes()) + " bytes after the end of the image in " +
                    in + ": only the picture is kept");
  return true;
}

FileResult transcode(const char* in, const char* out, const OutputOptions& options, FileOutcome* outcome) {
  if (int problem = transform::destinationProblem(out); problem != 0) {
    outcome->reason = systemFailure("cannot write", out, problem);
    return FileResult::Failed;
  }
  auto s = std::make_unique<Sessions>(&outcome->lines);
  s->decoderErrors.quietNotes = options.quiet;
  s->source = transform::openInputFile(in);
  if (s->source == nullptr) {
    outcome->reason = systemFailure("cannot open", in, errno);
    return FileResult::Failed;
  }
  transform::PendingOutput output;
  transform::FileStamp input, destination;
  if (!transform::isStandardInput(in) && transform::readFileStamp(fileno(s->source), &input) &&
      transform::readFileStamp(out, &destination) && input.sameFile(destination))
    output.expectDestination(input); // an edit in place: only over the file read, unchanged
  codec::decompressCreate(&s->decoder, codec::kLibVersion, sizeof(codec::DecompressSession));
  codec::compressCreate(&s->encoder, codec::kLibVersion, sizeof(codec::CompressSession));
  codec::stdioSource(&s->decoder, s->source);
  transform::copyMarkersSetup(&s->decoder, options.write.copyMode);
  codec::readHeader(&s->decoder, true);
  s->decoder.threads = options.write.threads;        // a scan with restart markers may be decoded on two threads
  std::vector<uint8_t> exifPayload, xmpPayload;      // the segments without the location, while they are written
  std::list<std::vector<uint8_t>> laterExifPayloads; // the further Exif segments without it
  if (options.write.stripLocation) {
    transform::DriverLog log;
    const transform::WriteOptions logOnly{.log = &log, .quiet = true};
    transform::stripLocation(&s->decoder, &exifPayload, &laterExifPayloads, &xmpPayload, &logOnly);
    for (const std::string& text : log.notes) outcome->note(kName, options.quiet, text);
  }
  if (options.write.stripMetadata) {
    transform::DriverLog log;
    const transform::WriteOptions logOnly{.log = &log, .quiet = true};
    transform::stripMetadata(&s->decoder, &exifPayload, &logOnly);
    for (const std::string& text : log.notes) outcome->note(kName, options.quiet, text);
  }
  codec::BlockArray* arrays = codec::readCoefficients(&s->decoder);
  codec::copyCriticalParameters(&s->decoder, &s->encoder);
  transform::chooseCoding(&s->decoder, &s->encoder, options.write);

  if (output.create(out) == nullptr) {
    outcome->reason = systemFailure("cannot write", out, errno);
    return FileResult::Failed;
  }
  codec::stdioDestination(&s->encoder, output.file());
  codec::writeCoefficients(&s->encoder, arrays);
  if (!options.comment.empty())
    codec::writeMarker(&s->encoder, kComMarker, reinterpret_cast<const uint8_t*>(options.comment.data()),
                       static_cast<uint32_t>(options.comment.size()));
  transform::copyMarkersExecute(&s->decoder, &s->encoder);
  codec::finishCompress(&s->encoder);
  const bool trailingKept = options.write.stripMetadata
                                ? leaveOutTrailingData(s->source, in, options.quiet, outcome)
                                : keepTrailingData(s->source, in, output.file(), options.quiet, outcome);
  if (!trailingKept || std::fflush(output.file()) != 0) {
    outcome->reason = systemFailure("cannot write", out, errno);
    return FileResult::Failed;
  }
  if (options.write.verify && !verified(output.temporaryPath().c_str(), out, s.get(), arrays, outcome))
    return FileResult::Failed;
  codec::finishDecompress(&s->decoder);
  const bool damaged = s->decoderErrors.damage + s->encoderErrors.damage != 0;
  if (damaged && !options.write.acceptDamaged) {
    outcome->reason = notWrittenReason(out, true);
    return FileResult::Failed;
  }
  if (!output.commit()) {
    outcome->reason = systemFailure("cannot write", out, errno);
    return FileResult::Failed;
  }
  if (damaged) outcome->note(kName, options.quiet, std::string(out) + " written with the damaged blocks grey");
  return FileResult::Written;
}

} // namespace

// Another coding is what transcode is for: optimized Huffman tables unless --coding says otherwise.
void prepareTranscode(FileCommandOptions* options) {
  options->output.write.coding = transform::CodingMethod::Optimized;
}

FileOutcome transcodeFile(const char*, const char* in, const char* out, const FileCommandOptions& options) {
  FileOutcome outcome;
  try {
    outcome.result = transcode(in, out, options.output, &outcome);
  } catch (const CodecFailure& e) {
    outcome.result = FileResult::Failed;
    if (transform::isWriteFailure(e.code))
      outcome.reason = systemFailure("cannot write", out, e.systemError != 0 ? e.systemError : EIO);
    else
      outcome.reason = failureReason(in, e.what(), out);
  }
  return outcome;
}

} // namespace cli
