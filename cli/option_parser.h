// SPDX-License-Identifier: MIT
// The command-line grammar of quiltkit-cli, read as getopt_long reads it:
// long options as --name VALUE or --name=VALUE, short ones as -j 2 or -j2,
// flags bundled (-qf), "--" ending the options and "-" an operand. The
// options and operands come out in their order (join's --logo applies to
// the frame before it), each option found in the command's tables.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace cli {

// One option of a command.
struct Option {
  const char* name;  // long form, "--jobs"
  char letter;       // short form ('j' is -j); 0 when it has none
  const char* value; // its value as the help names it ("N", "huffman|optimized"); null for a flag
  const char* help;  // what it does, one line of the command's help
};

// The options a part of the program takes (a command's own, the common
// options of the writing commands, those of batches).
using OptionTable = std::span<const Option>;

// --help and -h, which every command takes.
extern const Option kHelpOption;

// --threads N, which every command takes too: the parser reads its value.
extern const Option kThreadsOption;
constexpr unsigned kMaxThreads = 64; // more would only be a typing error

// One option or operand of a command line.
struct Argument {
  const Option* option = nullptr; // the option; null for an operand
  const char* value = nullptr;    // the option's value (null for a flag), or the operand

  // Whether this is the option `name` ("--jobs").
  bool is(const char* name) const;
  // The option's long name, for messages ("" for an operand).
  const char* name() const { return option != nullptr ? option->name : ""; }
};

// A command line read.
struct CommandLine {
  std::vector<Argument> arguments; // options and operands, in their order (--help not among them)
  bool help = false;               // --help or -h came (what followed it was not read)
  unsigned threads = 0;            // --threads N (the last given), 0 when not given
  std::string error;               // the usage error met ("unknown option -x"); empty when there is none
};

// Reads `argc` words. An option is looked up in `tables` in their order (the
// first with the name holds); --help, -h and --threads are always known and
// never among the arguments. Reading stops at the first error or at --help.
CommandLine parseCommandLine(int argc, char** argv, std::initializer_list<OptionTable> tables);

// Parses an unsigned decimal number of at most `limit` at *text (a digit
// first: no sign, no space) and moves *text past it.
bool takeNumber(const char** text, uint32_t* value, unsigned long limit = UINT32_MAX);
// `text` is one such number and nothing else.
bool parseUnsigned(const char* text, uint32_t* value);

// The option called `name` ("--jobs") in `tables`, or null.
const Option* findOption(std::initializer_list<OptionTable> tables, const char* name);

} // namespace cli
