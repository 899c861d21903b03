// SPDX-License-Identifier: MIT
// Shared option parsing of quiltkit-cli.
#include "cli/options.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/batch_options.h"
#include "cli/terminal_text.h"
#include "transform/driver_support.h"

namespace cli {

namespace {

// A JPEG segment's 16-bit length counts its own two bytes, so 65535 - 2 leaves 65533 bytes of
// comment text.
constexpr unsigned kMaxCommentLength = 65533; // data bytes a COM segment holds
constexpr size_t kLineLength = 4096;          // longest message line (longer ones are cut)

constexpr Named<transform::CodingMethod> kCodings[] = {
    {"huffman", transform::CodingMethod::Huffman},
    {"optimized", transform::CodingMethod::Optimized},
    {"arithmetic", transform::CodingMethod::Arithmetic},
    {"same", transform::CodingMethod::Same},
};
constexpr Named<transform::MarkerCopyMode> kCopyModes[] = {
    {"none", transform::MarkerCopyMode::CopyNone},
    {"comments", transform::MarkerCopyMode::CopyComments},
    {"all", transform::MarkerCopyMode::CopyAll},
};

// One whole line on stderr, written at once.
void report(const char* command, const char* format, va_list args) {
  // vsnprintf keeps at most 4095 characters plus the terminator; a longer message is cut there
  // rather than overflowing.
  char text[kLineLength];
  std::vsnprintf(text, sizeof text, format, args);
  // The message is formatted into the buffer first, so the prefix, the text and the newline leave
  // in a single fprintf call.
  std::fprintf(stderr, "quiltkit-cli %s: %s\n", command, escapeControls(text).c_str());
}

// Parses a number of pixels of a rectangle at *text and moves *text past it.
bool takePixels(const char** text, int* value) {
  uint32_t number = 0;
  // The INT32_MAX limit keeps the cast below from overflowing: "2147483648" is refused,
  // "2147483647" becomes INT32_MAX.
  if (!takeNumber(text, &number, INT32_MAX)) return false;
  *value = static_cast<int>(number);
  return true;
}

// takeWriteOption matches these rows by their long names, so a name changed here must change there
// too; a null value marks a flag, and the parser guarantees that every other option reaches it
// with a value.
constexpr Option kWriteOptionList[] = {
    {"--coding", 0, "same|huffman|optimized|arithmetic",
     "entropy coding (default same, the source's; transcode's optimized)"},
    {"--copy", 0, "none|comments|all", "markers carried over (default all)"},
    {"--comment", 0, "TEXT", "comment written first"},
    {"--progressive", 0, nullptr, "write a progressive file"},
    {"--verify", 0, nullptr, "re-read the output and check its coefficients"},
    {"--accept-damaged", 0, nullptr, "write even when the input is damaged (damaged blocks grey)"},
    {"--strip-location", 0, nullptr, "leave out the GPS position and the XMP place names"},
    {"--strip-metadata", 0, nullptr, "keep only the colour profile and the orientation"},
    {"--quiet", 'q', nullptr, "no notes (errors are still shown)"},
    {"--force", 'f', nullptr, "replace an existing OUT (never an input, never a read-only file)"},
};

} // namespace

const OptionTable kWriteOptions = kWriteOptionList;

// The va_list is consumed once by report, then a hint line follows; the status 2 marks a usage
// error, unlike failure's 1.
int usageError(const char* command, const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(command, format, args);
  va_end(args);
  std::fprintf(stderr, "(quiltkit-cli --help shows the usage)\n");
  return 2;
}

int failure(const char* command, const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(command, format, args);
  va_end(args);
  return 1;
}

void note(const char* command, bool quiet, const char* format, ...) {
  // When quiet is set, the check comes before va_start, so nothing is formatted.
  if (quiet) return;
  va_list args;
  va_start(args, format);
  report(command, format, args);
  va_end(args);
}

std::string notWrittenReason(const char* destination, bool damaged) {
  std::string reason = std::string(destination) + " not written (left as it was)";
  if (damaged) reason += ": the input is damaged; --accept-damaged writes it with the damaged blocks grey";
  return reason;
}

int notWritten(const char* command, const char* destination, bool damaged) {
  return failure(command, "%s", notWrittenReason(destination, damaged).c_str());
}

namespace {
// Shared by setThreadCount and threadCount; it holds the value of the command being run.
unsigned gThreads = 0; // --threads, or 0 when not given
} // namespace

unsigned threadCount() { return gThreads != 0 ? gThreads : processorCount(); }

void setThreadCount(unsigned threads) { gThreads = threads; }

bool isDirectory(const char* path) {
  struct stat status;
  // stat follows symbolic links, so a link to a directory counts; a path that cannot be stat'ed
  // gives false.
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

std::string directoryText(const char* path) { return std::string(path) + ": is a directory"; }

// For example, "512" and "64M" pass, while "", "m", "12k" and "64mb" fail; the number of digits is
// not limited.
bool readableMemoryLimit(const char* text) {
  const char* end = text;
  while (*end >= '0' && *end <= '9') ++end;
  if (end != text && (*end == 'm' || *end == 'M')) ++end;
  return end != text && *end == '\0';
}

bool parseGeometry(const char* text, transform::FrameRect* geometry) {
  transform::FrameRect g;
  // "640x480" stops here with the position left at its default; "640x" fails because takePixels
  // needs a digit first.
  if (!takePixels(&text, &g.width) || *text++ != 'x' || !takePixels(&text, &g.height)) return false;
  if (*text == '\0') {
    *geometry = g;
    return true;
  }
  // For example, "640x480+10+20" sets x 10 and y 20, while a trailing character or a missing part
  // returns false with *geometry untouched.
  if (*text++ != '+' || !takePixels(&text, &g.x) || *text++ != '+' || !takePixels(&text, &g.y) || *text != '\0')
    return false;
  *geometry = g;
  return true;
}

// Take::No lets the caller offer the argument to its own table next; each option simply
// overwrites, so the last one given wins.
Take takeWriteOption(const char* command, const Argument& argument, OutputOptions* options) {
  const char* value = argument.value;
  if (argument.is("--strip-location")) {
    options->write.stripLocation = true;
  } else if (argument.is("--strip-metadata")) {
    options->write.stripMetadata = true;
  } else if (argument.is("--progressive")) {
    options->write.progressive = true;
  } else if (argument.is("--verify")) {
    options->write.verify = true;
  } else if (argument.is("--accept-damaged")) {
    options->write.acceptDamaged = true;
  } else if (argument.is("--quiet")) {
    options->quiet = true;
  } else if (argument.is("--force")) {
    options->force = true;
  } else if (argument.is("--comment")) {
    if (std::strlen(value) > kMaxCommentLength) {
      usageError(command, "--comment is longer than %u bytes", kMaxCommentLength);
      return Take::Error;
    }
    options->comment = value;
  } else if (argument.is("--coding") || argument.is("--copy")) {
    // lookUp writes only on a match, so a refused word leaves the earlier setting in place.
    if (argument.is("--coding") ? !lookUp(kCodings, value, &options->write.coding)
                                : !lookUp(kCopyModes, value, &options->write.copyMode)) {
      usageError(command, "%s does not take '%s'", argument.name(), value);
      return Take::Error;
    }
    // Once --coding has been seen, the flag stays true; a later --copy does not clear it.
    options->codingGiven = options->codingGiven || argument.is("--coding");
  } else {
    return Take::No;
  }
  return Take::Done;
}

} // namespace cli
