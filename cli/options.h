// SPDX-License-Identifier: MIT
// Option parsing shared by the commands that write JPEG files.
#pragma once

#include <cstdint>
#include <string>

#include "transform/drivers.h"

namespace cli {

// What every command that writes a JPEG file takes from its command line.
struct OutputOptions {
  transform::WriteOptions write; // how the output is written: coding (optimized), markers (all), progressive...
  bool codingGiven = false;      // --coding was given (else a command may choose its own default)
  std::string comment;           // written first, when not empty
  bool quiet = false;            // no notes on stderr (errors still)
  bool force = false;            // --force, -f: an existing destination may be replaced
};

// Result of offering one argument to a parser.
enum class Take {
  No,    // not an option of this parser
  Done,  // taken (with its value, if it has one)
  Error, // a usage error, already reported
};

// Takes argv[*i] (and the value after it) when it is a common write
// option; advances *i past what it took.
Take takeWriteOption(const char* command, int argc, char** argv, int* i, OutputOptions* options);

// The value of option argv[*i]: argv[*i + 1], with *i advanced; null (after a usage message) when missing.
const char* optionValue(const char* command, int argc, char** argv, int* i);

bool parseUnsigned(const char* text, uint32_t* value);
// A frame rectangle given as WxH or WxH+X+Y, each number at most INT32_MAX.
bool parseGeometry(const char* text, transform::FrameRect* geometry);

// Reports a usage error of a command and returns the exit status 2.
int usageError(const char* command, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Reports a failure of a command and returns the exit status 1.
int failure(const char* command, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes a note of a command (what it did differently from what was asked) unless `quiet`.
void note(const char* command, bool quiet, const char* format, ...) __attribute__((format(printf, 3, 4)));

// "OUT not written (left as it was)", with the hint of --accept-damaged when the input was damaged.
std::string notWrittenReason(const char* destination, bool damaged);

// The failure of a writing command that wrote nothing: names the untouched
// destination and, when the input was damaged, hints at --accept-damaged.
// Returns the exit status 1.
int notWritten(const char* command, const char* destination, bool damaged);

} // namespace cli
