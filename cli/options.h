// SPDX-License-Identifier: MIT
// Option parsing shared by the commands that write JPEG files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cli/option_parser.h"
#include "transform/drivers.h"

namespace cli {

// The command line's way of writing a file: the source's coding kept
// (--coding same: progressive stays progressive, arithmetic stays arithmetic).
inline transform::WriteOptions sourceCoding() {
  transform::WriteOptions write;
  write.coding = transform::CodingMethod::Same;
  return write;
}

// What every command that writes a JPEG file takes from its command line.
struct OutputOptions {
  transform::WriteOptions write = sourceCoding(); // how the output is written: coding (same), markers (all)...
  bool codingGiven = false;                       // --coding was given (else a command may choose its own default)
  std::string comment;                            // written first, when not empty
  bool quiet = false;                             // no notes on stderr (errors still)
  bool force = false;                             // --force, -f: an existing destination may be replaced
};

// Result of offering one argument to a parser.
enum class Take {
  No,    // not an option of this parser
  Done,  // taken (with its value, if it has one)
  Error, // a usage error, already reported
};

// The common options of the commands that write JPEG files.
extern const OptionTable kWriteOptions;

// Takes `argument` when it is a common write option.
Take takeWriteOption(const char* command, const Argument& argument, OutputOptions* options);

// The threads one command may use: --threads N, given anywhere among the
// command's options (the parser reads it for every command); by default one
// per processor (a batch of several jobs gives each job one).
unsigned threadCount();
// Keeps the --threads of the command being run (0: not given).
void setThreadCount(unsigned threads);

// A word of the command line and the value it names, a row of a table that lookUp reads.
template <typename Value>
struct Named {
  const char* name; // word on the command line
  Value value;      // what it stands for
};

// The value that `word` names in `table`; false when it names none.
template <typename Value, size_t N>
bool lookUp(const Named<Value> (&table)[N], const char* word, Value* value) {
  for (const Named<Value>& entry : table) {
    if (std::strcmp(entry.name, word) == 0) {
      *value = entry.value;
      return true;
    }
  }
  return false;
}

// Whether `text` is a value of JPEGMEM: digits (thousands of bytes), then m or M for millions.
bool readableMemoryLimit(const char* text);
// A frame rectangle given as WxH or WxH+X+Y, each number at most INT32_MAX.
bool parseGeometry(const char* text, transform::FrameRect* geometry);

// Whether `path` names a directory (which a command cannot read as a JPEG file).
bool isDirectory(const char* path);

// "PATH: is a directory", the one line for such an input.
std::string directoryText(const char* path);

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
