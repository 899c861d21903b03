// SPDX-License-Identifier: MIT
// Shared option parsing of quiltkit-cli.
#include "cli/options.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "transform/driver_support.h"

namespace cli {

namespace {

constexpr unsigned kMaxCommentLength = 65533; // data bytes a COM segment holds
constexpr size_t kLineLength = 4096;          // longest message line (longer ones are cut)

template <typename Value>
struct Named {
  const char* name; // word on the command line
  Value value;      // what it stands for
};

constexpr Named<transform::CodingMethod> kCodings[] = {
    {"huffman", transform::CodingMethod::Huffman},
    {"optimized", transform::CodingMethod::Optimized},
    {"arithmetic", transform::CodingMethod::Arithmetic},
};
constexpr Named<transform::MarkerCopyMode> kCopyModes[] = {
    {"none", transform::MarkerCopyMode::CopyNone},
    {"comments", transform::MarkerCopyMode::CopyComments},
    {"all", transform::MarkerCopyMode::CopyAll},
};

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

// One whole line on stderr, written at once.
void report(const char* command, const char* format, va_list args) {
  char text[kLineLength];
  std::vsnprintf(text, sizeof text, format, args);
  std::fprintf(stderr, "quiltkit-cli %s: %s\n", command, text);
}

// Parses an unsigned number of at most `limit` at *text and moves *text past it.
bool takeNumber(const char** text, uint32_t* value, unsigned long limit = UINT32_MAX) {
  if (**text < '0' || **text > '9') return false;
  errno = 0;
  char* end;
  unsigned long number = std::strtoul(*text, &end, 10);
  if (errno != 0 || number > limit) return false;
  *value = static_cast<uint32_t>(number);
  *text = end;
  return true;
}

// Parses a number of pixels of a rectangle at *text and moves *text past it.
bool takePixels(const char** text, int* value) {
  uint32_t number = 0;
  if (!takeNumber(text, &number, INT32_MAX)) return false;
  *value = static_cast<int>(number);
  return true;
}

} // namespace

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

bool parseUnsigned(const char* text, uint32_t* value) { return takeNumber(&text, value) && *text == '\0'; }

bool parseGeometry(const char* text, transform::FrameRect* geometry) {
  transform::FrameRect g;
  if (!takePixels(&text, &g.width) || *text++ != 'x' || !takePixels(&text, &g.height)) return false;
  if (*text == '\0') {
    *geometry = g;
    return true;
  }
  if (*text++ != '+' || !takePixels(&text, &g.x) || *text++ != '+' || !takePixels(&text, &g.y) || *text != '\0')
    return false;
  *geometry = g;
  return true;
}

const char* optionValue(const char* command, int argc, char** argv, int* i) {
  if (*i + 1 >= argc) {
    usageError(command, "%s needs a value", argv[*i]);
    return nullptr;
  }
  *i += 1;
  return argv[*i];
}

Take takeWriteOption(const char* command, int argc, char** argv, int* i, OutputOptions* options) {
  const char* arg = argv[*i];
  if (std::strcmp(arg, "--progressive") == 0) {
    options->write.progressive = true;
  } else if (std::strcmp(arg, "--verify") == 0) {
    options->write.verify = true;
  } else if (std::strcmp(arg, "--accept-damaged") == 0) {
    options->write.acceptDamaged = true;
  } else if (std::strcmp(arg, "--quiet") == 0) {
    options->quiet = true;
  } else if (std::strcmp(arg, "--force") == 0 || std::strcmp(arg, "-f") == 0) {
    options->force = true;
  } else if (std::strcmp(arg, "--coding") == 0 || std::strcmp(arg, "--copy") == 0 ||
             std::strcmp(arg, "--comment") == 0) {
    const char* value = optionValue(command, argc, argv, i);
    if (value == nullptr) return Take::Error;
    if (std::strcmp(arg, "--comment") == 0) {
      if (std::strlen(value) > kMaxCommentLength) {
        usageError(command, "--comment is longer than %u bytes", kMaxCommentLength);
        return Take::Error;
      }
      options->comment = value;
    } else if (std::strcmp(arg, "--coding") == 0 ? !lookUp(kCodings, value, &options->write.coding)
                                                 : !lookUp(kCopyModes, value, &options->write.copyMode)) {
      usageError(command, "%s does not take '%s'", arg, value);
      return Take::Error;
    } else {
      options->codingGiven = options->codingGiven || std::strcmp(arg, "--coding") == 0;
    }
  } else {
    return Take::No;
  }
  *i += 1;
  return Take::Done;
}

} // namespace cli
