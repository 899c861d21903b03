// Shared parsing and per-file work of the orientation commands.
#include "cli/transform_command.h"

#include <cstring>

namespace cli {

namespace {

// A word and the kind it names.
struct KindWord {
  const char* word;              // on the command line
  transform::TransformKind kind; // what it asks for
};

constexpr KindWord kRotations[] = {
    {"90", transform::TransformRot90},
    {"180", transform::TransformRot180},
    {"270", transform::TransformRot270},
};
constexpr KindWord kFlips[] = {
    {"horizontal", transform::TransformFlipH},
    {"h", transform::TransformFlipH},
    {"vertical", transform::TransformFlipV},
    {"v", transform::TransformFlipV},
};

template <size_t N>
bool lookUpKind(const KindWord (&table)[N], const char* text, transform::TransformKind* kind) {
  for (const KindWord& entry : table) {
    if (std::strcmp(entry.word, text) == 0) {
      *kind = entry.kind;
      return true;
    }
  }
  return false;
}

} // namespace

TransformOptions transformDefaults() {
  TransformOptions options;
  options.write.coding = transform::CodingSame;
  return options;
}

bool parseRotation(const char* text, transform::TransformKind* kind) { return lookUpKind(kRotations, text, kind); }

bool parseFlip(const char* text, transform::TransformKind* kind) { return lookUpKind(kFlips, text, kind); }

Take takeTransformOption(const char* command, int argc, char** argv, int* i, TransformOptions* options) {
  const char* arg = argv[*i];
  if (std::strcmp(arg, "--perfect") == 0) {
    options->write.driver.perfect = true;
  } else if (std::strcmp(arg, "--coding") == 0 && *i + 1 < argc && std::strcmp(argv[*i + 1], "same") == 0) {
    options->write.coding = transform::CodingSame;
    *i += 1;
  } else {
    return takeWriteOption(command, argc, argv, i, &options->write);
  }
  *i += 1;
  return Take::Done;
}

int parseTransformArguments(const char* command, const char* synopsis, int argc, char** argv, int wanted,
                            const char** words, TransformOptions* options) {
  int count = 0;
  for (int i = 0; i < argc;) {
    Take took = takeTransformOption(command, argc, argv, &i, options);
    if (took == Take::Error) return 2;
    if (took == Take::Done) continue;
    if (argv[i][0] == '-' && argv[i][1] != '\0') return usageError(command, "unknown option %s", argv[i]);
    if (count == wanted) return usageError(command, "too many arguments");
    words[count++] = argv[i++];
  }
  if (count != wanted) return usageError(command, "needs %s", synopsis);
  return 0;
}

int transformFile(const char* command, const char* in, const char* out, const TransformOptions& options) {
  transform::DriverLog log;
  transform::DriverOptions driver = options.write.driver;
  driver.log = &log;
  driver.quiet = true; // writeStatus writes the messages with the command's prefix
  int result = transform::transformJpegFile(in, out, options.spec, options.write.comment.c_str(),
                                            options.write.coding, options.write.copy, driver);
  return writeStatus(command, out, result, log, options.write.quiet);
}

int runFixedTransform(const char* command, const transform::TransformSpec& spec, int argc, char** argv) {
  TransformOptions options = transformDefaults();
  const char* words[2];
  if (int status = parseTransformArguments(command, "IN OUT", argc, argv, 2, words, &options)) return status;
  options.spec = spec;
  return transformFile(command, words[0], words[1], options);
}

} // namespace cli
