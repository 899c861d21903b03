// SPDX-License-Identifier: MIT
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

// Only an exact, case-sensitive match counts, so "090", "+90" or "-90" are rejected.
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

// Scans the table in order with strcmp and stops at the first match. When nothing matches, *kind
// is left as it was and false comes back. Example: "v" in kFlips passes three entries, then writes
// TransformFlipV.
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

constexpr Option kTransformOptionList[] = {
    {"--perfect", 0, nullptr, "refuse where partial edge blocks would have to be trimmed"},
};
// --perfect appears here as well because takeTurnOption hands it on to takeTransformOption.
constexpr Option kTurnOptionList[] = {
    {"--stored", 0, nullptr, "turn the stored samples and keep the Exif orientation (default: as shown)"},
    {"--perfect", 0, nullptr, "refuse where partial edge blocks would have to be trimmed"},
};

} // namespace

const OptionTable kTransformOptions = kTransformOptionList;
const OptionTable kTurnOptions = kTurnOptionList;

void prepareTransform(FileCommandOptions* options, transform::TransformKind kind) {
  options->output.write.coding = transform::CodingMethod::Same;
  options->spec.kind = kind;
}

void prepareTurn(FileCommandOptions* options) {
  // The kind starts as TransformNone and is overwritten when takeKindOperand parses the operand.
  // As-shown is the default that --stored later clears.
  prepareTransform(options, transform::TransformNone);
  options->spec.asShown = true;
}

bool parseRotation(const char* text, transform::TransformKind* kind) { return lookUpKind(kRotations, text, kind); }

bool parseFlip(const char* text, transform::TransformKind* kind) { return lookUpKind(kFlips, text, kind); }

bool takeKindOperand(const char* command, const char* operand, bool (*parse)(const char*, transform::TransformKind*),
                     const char* what, FileCommandOptions* options) {
  // The parser writes straight into the spec. With parseRotation or parseFlip, a failed parse
  // leaves the earlier kind in place.
  if (parse(operand, &options->spec.kind)) return true;
  usageError(command, "%s, not '%s'", what, operand);
  return false;
}

Take takeTransformOption(const char*, const Argument& argument, FileCommandOptions* options) {
  // Anything but --perfect gets Take::No, so the caller can try its other options. The command
  // name is not used.
  if (!argument.is("--perfect")) return Take::No;
  options->output.write.perfect = true;
  return Take::Done;
}

Take takeTurnOption(const char* command, const Argument& argument, FileCommandOptions* options) {
  // --stored is checked first and everything else falls through, so --perfect works for the turns
  // too.
  if (!argument.is("--stored")) return takeTransformOption(command, argument, options);
  options->spec.asShown = false;
  return Take::Done;
}

FileOutcome transformFile(const char* command, const char* in, const char* out, const FileCommandOptions& options) {
  transform::DriverLog log;
  transform::WriteOptions write = options.output.write;
  write.log = &log;
  write.quiet = true; // the messages are printed with the outcome
  const int result = transform::transformJpegFile(in, out, options.spec, options.output.comment.c_str(), write);
  FileOutcome outcome = driverOutcome(command, out, result, log, options.output.quiet);
  // Only a written result is turned into Unchanged. A failure keeps its own result even when the
  // log holds an unchanged reason.
  if (outcome.result == FileResult::Written && !log.unchanged.empty()) {
    outcome.result = FileResult::Unchanged;
    outcome.reason = log.unchanged;
  }
  return outcome;
}

} // namespace cli
