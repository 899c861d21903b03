// SPDX-License-Identifier: MIT
// The commands of quiltkit-cli; each lives in its own file.
#pragma once

#include "cli/file_command.h"

namespace cli {

// Each takes the arguments after the command name and returns the exit
// status: 0 success, 1 failure (message on stderr), 2 usage error.
int runInfo(int argc, char** argv);
int runJoin(int argc, char** argv);
int runDecode(int argc, char** argv);
// Their options.
extern const OptionTable kInfoOptions;
extern const OptionTable kJoinOptions;
extern const OptionTable kDecodeOptions;

// The file commands (file_command.h): their defaults, own options and
// operands, and their work on one file; file_commands.cpp lists them.
void prepareTranscode(FileCommandOptions* options);
FileOutcome transcodeFile(const char* command, const char* in, const char* out, const FileCommandOptions& options);
void prepareCrop(FileCommandOptions* options);
extern const OptionTable kCropOptions;
Take takeCropOption(const char* command, const Argument& argument, FileCommandOptions* options);
const char* cropOperands(const FileCommandOptions& options);
bool takeCropOperands(const char* command, char** operands, FileCommandOptions* options);
FileOutcome cropFile(const char* command, const char* in, const char* out, const FileCommandOptions& options);
extern const OptionTable kDropOptions;
Take takeDropOption(const char* command, const Argument& argument, FileCommandOptions* options);
bool takeDropOperands(const char* command, char** operands, FileCommandOptions* options);
FileOutcome dropFile(const char* command, const char* base, const char* out, const FileCommandOptions& options);
bool takeRotation(const char* command, char** operands, FileCommandOptions* options);
bool takeFlipDirection(const char* command, char** operands, FileCommandOptions* options);
void prepareTranspose(FileCommandOptions* options);
void prepareTransverse(FileCommandOptions* options);
void prepareGrayscale(FileCommandOptions* options);
void prepareOrient(FileCommandOptions* options);

// Answer of a command whose code has not been built yet.
int notAvailable(const char* command);

} // namespace cli
