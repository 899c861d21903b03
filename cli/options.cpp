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

struct Named {
  const char* name; // word on the command line
  int value;        // what it stands for
};

constexpr Named kCodings[] = {
    {"huffman", transform::CodingHuffman},
    {"optimized", transform::CodingOptimized},
    {"arithmetic", transform::CodingArithmetic},
    {"same", transform::CodingSame},
};
constexpr Named kCopyModes[] = {
    {"none", transform::CopyNone},
    {"comments", transform::CopyComments},
    {"all", transform::CopyAll},
};

template <size_t N>
bool lookUp(const Named (&table)[N], const char* word, int* value) {
  for (const Named& entry : table) {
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

// Parses an unsigned number at *text and moves *text past it.
bool takeNumber(const char** text, uint32_t* value) {
  if (**text < '0' || **text > '9') return false;
  errno = 0;
  char* end;
  unsigned long number = std::strtoul(*text, &end, 10);
  if (errno != 0 || number > UINT32_MAX) return false;
  *value = static_cast<uint32_t>(number);
  *text = end;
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

bool parseGeometry(const char* text, Geometry* geometry) {
  Geometry g;
  if (!takeNumber(&text, &g.width) || *text++ != 'x' || !takeNumber(&text, &g.height)) return false;
  if (*text == '\0') {
    *geometry = g;
    return true;
  }
  if (*text++ != '+' || !takeNumber(&text, &g.x) || *text++ != '+' || !takeNumber(&text, &g.y) || *text != '\0')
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

Take takeWriteOption(const char* command, int argc, char** argv, int* i, WriteOptions* options) {
  const char* arg = argv[*i];
  if (std::strcmp(arg, "--progressive") == 0) {
    options->driver.progressive = true;
  } else if (std::strcmp(arg, "--verify") == 0) {
    options->driver.verify = true;
  } else if (std::strcmp(arg, "--accept-damaged") == 0) {
    options->driver.acceptDamaged = true;
  } else if (std::strcmp(arg, "--quiet") == 0) {
    options->quiet = true;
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
    } else if (std::strcmp(arg, "--coding") == 0 ? !lookUp(kCodings, value, &options->coding)
                                                 : !lookUp(kCopyModes, value, &options->copy)) {
      usageError(command, "%s does not take '%s'", arg, value);
      return Take::Error;
    }
  } else {
    return Take::No;
  }
  *i += 1;
  return Take::Done;
}

} // namespace cli
