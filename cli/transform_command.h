// What the orientation commands (rotate, flip, transpose, transverse,
// grayscale, orient and crop with --rotate, --flip or --orient) share.
#pragma once

#include "cli/options.h"

namespace cli {

// Options of a command that writes a transformed file.
struct TransformOptions {
  WriteOptions write;            // the common options (coding `same` by default)
  transform::TransformSpec spec; // what is done
};

// The common options with the coding these commands default to.
TransformOptions transformDefaults();

// Takes argv[*i] when it is a common write option, --perfect or
// `--coding same`; advances *i past what it took.
Take takeTransformOption(const char* command, int argc, char** argv, int* i, TransformOptions* options);

// Parses a command's arguments: exactly `wanted` words (IN OUT and the
// command's own, as `synopsis` names them) into `words`, and the options.
// 0, or the usage status 2.
int parseTransformArguments(const char* command, const char* synopsis, int argc, char** argv, int wanted,
                            const char** words, TransformOptions* options);

// "90", "180", "270" as the rotation kind; false for anything else.
bool parseRotation(const char* text, transform::TransformKind* kind);

// "horizontal"/"h" or "vertical"/"v" as the flip kind; false for anything else.
bool parseFlip(const char* text, transform::TransformKind* kind);

// The per-file work: writes OUT from IN as the options say; the exit status.
int transformFile(const char* command, const char* in, const char* out, const TransformOptions& options);

// A command that applies one fixed spec to IN, written to OUT.
int runFixedTransform(const char* command, const transform::TransformSpec& spec, int argc, char** argv);

} // namespace cli
