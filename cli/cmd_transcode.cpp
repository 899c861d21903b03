// quiltkit-cli transcode: rewrites a JPEG file from its own DCT coefficients,
// with another entropy coding or as a progressive file, without loss.
// Warnings about damaged source data (data lost or concealed) are shown;
// the file is then written only with --accept-damaged (the damaged blocks
// read as zeros, grey), else the command exits with 1 and OUT is left as it
// was, as after any failure. Notes about irregular but complete data (stray
// bytes before a marker) do not stop it: the output is then exact.
#include <cerrno>
#include <cstring>
#include <memory>

#include "cli/codec_errors.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_session.h"
#include "transform/driver_support.h"
#include "transform/pending_output.h"

namespace cli {

namespace {

constexpr const char* kName = "transcode";
constexpr const char* kPrefix = "quiltkit-cli transcode"; // start of its warning lines
constexpr int kComMarker = 0xFE; // comment segment

// Both codec sessions of one transcoding and the source file; released on every way out.
struct Sessions {
  CliErrorManager decoderErrors{kPrefix}; // the source's warnings and failures
  CliErrorManager encoderErrors{kPrefix}; // the output's
  codec::DecompressSession decoder{}; // reads the source
  codec::CompressSession encoder{};   // writes the output
  std::FILE* source = nullptr;        // open source file

  Sessions() {
    decoder.errorManager = &decoderErrors;
    encoder.errorManager = &encoderErrors;
  }
  ~Sessions() {
    codec::compressDestroy(&encoder);
    codec::decompressDestroy(&decoder);
    if (source != nullptr) std::fclose(source);
  }
};

int cannotWrite(const char* out, int error) { return failure(kName, "cannot write %s: %s", out, std::strerror(error)); }

int transcode(const char* in, const char* out, const WriteOptions& options) {
  if (int problem = transform::destinationProblem(out); problem != 0) return cannotWrite(out, problem);
  auto s = std::make_unique<Sessions>();
  s->decoderErrors.quietNotes = options.quiet;
  s->source = std::fopen(in, "rb");
  if (s->source == nullptr) return failure(kName, "cannot open %s: %s", in, std::strerror(errno));
  codec::decompressCreate(&s->decoder, codec::kLibVersion, sizeof(codec::DecompressSession));
  codec::compressCreate(&s->encoder, codec::kLibVersion, sizeof(codec::CompressSession));
  codec::stdioSource(&s->decoder, s->source);
  transform::copyMarkersSetup(&s->decoder, static_cast<transform::MarkerCopyMode>(options.copy));
  codec::readHeader(&s->decoder, true);
  codec::BlockArray* arrays = codec::readCoefficients(&s->decoder);
  codec::copyCriticalParameters(&s->decoder, &s->encoder);
  transform::chooseCoding(&s->decoder, &s->encoder, options.coding, options.driver);

  transform::PendingOutput output;
  if (output.create(out) == nullptr) return cannotWrite(out, errno);
  codec::stdioDestination(&s->encoder, output.file());
  codec::writeCoefficients(&s->encoder, arrays);
  if (!options.comment.empty())
    codec::writeMarker(&s->encoder, kComMarker, reinterpret_cast<const uint8_t*>(options.comment.data()),
                       static_cast<uint32_t>(options.comment.size()));
  transform::copyMarkersExecute(&s->decoder, &s->encoder);
  codec::finishCompress(&s->encoder);
  if (std::fflush(output.file()) != 0) return cannotWrite(out, errno);
  if (options.driver.verify)
    transform::verifyOutput(output.temporaryPath().c_str(), out, &s->encoder, &s->decoder, arrays);
  codec::finishDecompress(&s->decoder);
  const bool damaged = s->decoderErrors.damage + s->encoderErrors.damage != 0;
  if (damaged && !options.driver.acceptDamaged) return notWritten(kName, out, true);
  if (!output.commit()) return cannotWrite(out, errno);
  if (damaged) note(kName, options.quiet, "%s written with the damaged blocks grey", out);
  return 0;
}

} // namespace

int runTranscode(int argc, char** argv) {
  WriteOptions options;
  const char* files[2];
  int count = 0;
  for (int i = 0; i < argc;) {
    const Take took = takeWriteOption(kName, argc, argv, &i, &options);
    if (took == Take::Error) return 2;
    if (took == Take::Done) continue;
    if (argv[i][0] == '-' && argv[i][1] != '\0') return usageError(kName, "unknown option %s", argv[i]);
    if (count == 2) return usageError(kName, "too many file names");
    files[count++] = argv[i++];
  }
  if (count != 2) return usageError(kName, "needs IN and OUT");
  try {
    return transcode(files[0], files[1], options);
  } catch (const CodecFailure& e) {
    if (transform::isWriteFailure(e.code)) return cannotWrite(files[1], e.systemError != 0 ? e.systemError : EIO);
    return failure(kName, "%s: %s", files[0], e.what());
  } catch (const transform::DriverFailure&) {
    return 1; // verification failed; the message is written
  }
}

} // namespace cli
