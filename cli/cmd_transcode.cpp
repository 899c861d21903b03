// quiltkit-cli transcode: rewrites a JPEG file from its own DCT coefficients,
// with another entropy coding or as a progressive file, without loss.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/codec_errors.h"
#include "cli/output_file.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_params.h"
#include "codec/encoder/compress_session.h"
#include "transform/marker_copy.h"

namespace cli {

namespace {

constexpr int kExitOk = 0;      // output written
constexpr int kExitFailed = 1;  // codec or file failure, message on stderr
constexpr int kExitUsage = 2;   // bad command line
constexpr size_t kMaxCommentLength = 65533; // data bytes a COM segment holds
constexpr int kComMarker = 0xFE;            // comment segment
constexpr const char* kUsage =
    "usage: quiltkit-cli transcode IN OUT [--coding huffman|optimized|arithmetic] [--progressive] "
    "[--copy none|comments|all] [--comment TEXT]\n";

enum class Coding { Huffman, Optimized, Arithmetic };

struct Options {
  std::string in;                  // source file
  std::string out;                 // destination file
  Coding coding = Coding::Optimized; // entropy coding of the output
  bool progressive = false;        // write the scans of the standard progression
  transform::MarkerCopyMode copy = transform::CopyAll; // source markers carried over
  std::string comment;             // written ahead of the copied markers, when not empty
};

int usage(const char* problem) {
  std::fprintf(stderr, "quiltkit-cli: transcode: %s\n%s", problem, kUsage);
  return kExitUsage;
}

int failure(const std::string& text) {
  std::fprintf(stderr, "quiltkit-cli: transcode: %s\n", text.c_str());
  return kExitFailed;
}

// Returns -1 when the options are good, otherwise the exit status.
int parseOptions(int argc, char** argv, Options& options) {
  int positional = 0;
  for (int i = 0; i < argc; i++) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--coding") == 0) {
      if (++i >= argc) return usage("--coding needs a value");
      if (std::strcmp(argv[i], "huffman") == 0) options.coding = Coding::Huffman;
      else if (std::strcmp(argv[i], "optimized") == 0) options.coding = Coding::Optimized;
      else if (std::strcmp(argv[i], "arithmetic") == 0) options.coding = Coding::Arithmetic;
      else return usage("--coding takes huffman, optimized or arithmetic");
    } else if (std::strcmp(arg, "--progressive") == 0) {
      options.progressive = true;
    } else if (std::strcmp(arg, "--copy") == 0) {
      if (++i >= argc) return usage("--copy needs a value");
      if (std::strcmp(argv[i], "none") == 0) options.copy = transform::CopyNone;
      else if (std::strcmp(argv[i], "comments") == 0) options.copy = transform::CopyComments;
      else if (std::strcmp(argv[i], "all") == 0) options.copy = transform::CopyAll;
      else return usage("--copy takes none, comments or all");
    } else if (std::strcmp(arg, "--comment") == 0) {
      if (++i >= argc) return usage("--comment needs a value");
      if (std::strlen(argv[i]) > kMaxCommentLength) return usage("--comment is too long for a COM segment");
      options.comment = argv[i];
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return usage((std::string("unknown option ") + arg).c_str());
    } else if (positional == 0) {
      options.in = arg;
      positional++;
    } else if (positional == 1) {
      options.out = arg;
      positional++;
    } else {
      return usage("too many file names");
    }
  }
  if (positional != 2) return usage("IN and OUT are required");
  return -1;
}

// Both codec sessions of one transcoding; destroyed on every way out.
struct Sessions {
  CliErrorManager decoderErrors;
  CliErrorManager encoderErrors;
  codec::DecompressSession decoder{};
  codec::CompressSession encoder{};
  std::FILE* source = nullptr;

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

int transcode(const Options& options) {
  auto s = std::make_unique<Sessions>();
  s->source = std::fopen(options.in.c_str(), "rb");
  if (s->source == nullptr) return failure("cannot open " + options.in + ": " + std::strerror(errno));
  codec::decompressCreate(&s->decoder, codec::kLibVersion, sizeof(codec::DecompressSession));
  codec::compressCreate(&s->encoder, codec::kLibVersion, sizeof(codec::CompressSession));
  codec::stdioSource(&s->decoder, s->source);
  transform::copyMarkersSetup(&s->decoder, options.copy);
  codec::readHeader(&s->decoder, true);
  codec::BlockArray* arrays = codec::readCoefficients(&s->decoder);
  codec::copyCriticalParameters(&s->decoder, &s->encoder);
  if (options.coding == Coding::Arithmetic)
    s->encoder.arithCode = true;
  else
    s->encoder.optimizeCoding = options.coding == Coding::Optimized;
  if (options.progressive) codec::simpleProgression(&s->encoder);

  OutputFile out;
  if (!out.open(options.out)) return failure(out.errorText());
  codec::stdioDestination(&s->encoder, out.file());
  codec::writeCoefficients(&s->encoder, arrays);
  if (!options.comment.empty())
    codec::writeMarker(&s->encoder, kComMarker, reinterpret_cast<const uint8_t*>(options.comment.data()),
                       static_cast<uint32_t>(options.comment.size()));
  transform::copyMarkersExecute(&s->decoder, &s->encoder);
  codec::finishCompress(&s->encoder);
  codec::finishDecompress(&s->decoder);
  if (s->decoderErrors.numWarnings + s->encoderErrors.numWarnings > 0)
    return failure("the source has damaged data; no output written");
  if (!out.commit()) return failure(out.errorText());
  return kExitOk;
}

} // namespace

int runTranscode(int argc, char** argv) {
  Options options;
  if (const int status = parseOptions(argc, argv, options); status >= 0) return status;
  try {
    return transcode(options);
  } catch (const CodecFailure& e) {
    return failure(e.what());
  }
}

} // namespace cli
