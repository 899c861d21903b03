// SPDX-License-Identifier: MIT
// What the orientation commands (rotate, flip, transpose, transverse,
// grayscale, orient and crop with --rotate, --flip or --orient) share.
#pragma once

#include "cli/file_command.h"

namespace cli {

// The defaults of an orientation command: coding `same`, the kind `kind`.
void prepareTransform(FileCommandOptions* options, transform::TransformKind kind);

// The defaults of rotate and flip, whose kind comes from their operand:
// they turn the picture as it is shown.
void prepareTurn(FileCommandOptions* options);

// The own options of the orientation commands (--perfect), and of the
// turns (--stored, --perfect).
extern const OptionTable kTransformOptions;
extern const OptionTable kTurnOptions;

// Takes `argument` when it is --perfect.
Take takeTransformOption(const char* command, const Argument& argument, FileCommandOptions* options);

// Takes --stored (the turn is of the stored samples, the Exif orientation
// kept) and the options of takeTransformOption.
Take takeTurnOption(const char* command, const Argument& argument, FileCommandOptions* options);

// "90", "180", "270" as the rotation kind; false for anything else.
bool parseRotation(const char* text, transform::TransformKind* kind);

// "horizontal"/"h" or "vertical"/"v" as the flip kind; false for anything else.
bool parseFlip(const char* text, transform::TransformKind* kind);

// Takes `operand` as the kind `parse` reads; else a usage error "WHAT, not 'OPERAND'" and false.
bool takeKindOperand(const char* command, const char* operand, bool (*parse)(const char*, transform::TransformKind*),
                     const char* what, FileCommandOptions* options);

// The per-file work of the orientation commands: OUT from IN as the options'
// spec says. Unchanged when an orient request found nothing to turn (the
// output is then a lossless copy).
FileOutcome transformFile(const char* command, const char* in, const char* out, const FileCommandOptions& options);

} // namespace cli
