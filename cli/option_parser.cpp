// SPDX-License-Identifier: MIT
// Reading a command line the way getopt_long does (POSIX.1-2017, XBD 12.2,
// Utility Syntax Guidelines 3 to 10), with the options and operands kept in
// their order.
#include "cli/option_parser.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace cli {

const Option kHelpOption = {"--help", 'h', nullptr, "show this help and exit"};
const Option kThreadsOption = {"--threads", 0, "N", "processor threads one file may use (default: one per processor)"};

namespace {

constexpr const char* kEndOfOptions = "--"; // every word after it is an operand

// The options every command takes, looked up before a command's tables.
const Option* const kEveryCommand[] = {&kHelpOption, &kThreadsOption};

// The option whose long name is `name` (its first `length` bytes), or null.
const Option* byName(std::initializer_list<OptionTable> tables, const char* name, size_t length) {
  const auto named = [&](const Option& option) {
    return std::strlen(option.name) == length && std::strncmp(option.name, name, length) == 0;
  };
  for (const Option* option : kEveryCommand)
    if (named(*option)) return option;
  for (const OptionTable& table : tables)
    for (const Option& option : table)
      if (named(option)) return &option;
  return nullptr;
}

// The option whose short form is `letter`, or null.
const Option* byLetter(std::initializer_list<OptionTable> tables, char letter) {
  for (const Option* option : kEveryCommand)
    if (option->letter != 0 && option->letter == letter) return option;
  for (const OptionTable& table : tables)
    for (const Option& option : table)
      if (option.letter == letter) return &option;
  return nullptr;
}

// The number of threads `text` names: 1 to kMaxThreads, else 0.
unsigned threadsNamed(const char* text) {
  uint32_t threads = 0;
  return parseUnsigned(text, &threads) && threads <= kMaxThreads ? threads : 0;
}

// Reads the command line; each step takes one word (two for a value given apart).
class Reader {
 public:
  Reader(int argc, char** argv, std::initializer_list<OptionTable> tables)
      : argc_(argc), argv_(argv), tables_(tables) {}

  CommandLine read() {
    bool optionsEnded = false;
    for (i_ = 0; i_ < argc_ && line_.error.empty() && !line_.help; ++i_) {
      const char* word = argv_[i_];
      if (optionsEnded || word[0] != '-' || word[1] == '\0') {
        line_.arguments.push_back({nullptr, word}); // an operand ("-" is one: standard input)
      } else if (std::strcmp(word, kEndOfOptions) == 0) {
        optionsEnded = true;
      } else if (word[1] == '-') {
        readLong(word);
      } else {
        readShort(word);
      }
    }
    return std::move(line_);
  }

 private:
  // --name, --name=VALUE or --name VALUE.
  void readLong(const char* word) {
    const char* equals = std::strchr(word, '=');
    const size_t length = equals != nullptr ? size_t(equals - word) : std::strlen(word);
    const Option* option = byName(tables_, word, length);
    if (option == nullptr) {
      line_.error = "unknown option " + std::string(word, length);
      return;
    }
    if (option->value == nullptr && equals != nullptr) {
      line_.error = std::string(option->name) + " takes no value";
      return;
    }
    take(option, equals != nullptr ? equals + 1 : nullptr, option->name);
  }

  // -x, -xVALUE, -x VALUE, or letters bundled: -qf, -qj2.
  void readShort(const char* word) {
    for (const char* c = word + 1; *c != '\0'; ++c) {
      const Option* option = byLetter(tables_, *c);
      if (option == nullptr) {
        line_.error = std::string("unknown option -") + *c;
        return;
      }
      if (option->value != nullptr) { // the rest of the word is its value, else the next word
        const std::string spelled = std::string("-") + *c;
        take(option, c[1] != '\0' ? c + 1 : nullptr, spelled.c_str());
        return;
      }
      take(option, nullptr, nullptr);
      if (line_.help) return;
    }
  }

  // Adds `option` with `value`; one that needs a value and has none takes
  // the next word, whatever it looks like (as getopt does).
  void take(const Option* option, const char* value, const char* spelled) {
    if (option == &kHelpOption) {
      line_.help = true;
      return;
    }
    if (option->value != nullptr && value == nullptr) {
      if (i_ + 1 >= argc_) {
        line_.error = std::string(spelled) + " needs a value (" + option->value + ")";
        return;
      }
      value = argv_[++i_];
    }
    if (option == &kThreadsOption) {
      line_.threads = threadsNamed(value);
      if (line_.threads == 0)
        line_.error = std::string(spelled) + " needs a number from 1 to " + std::to_string(kMaxThreads);
      return;
    }
    line_.arguments.push_back({option, value});
  }

  int argc_;                                  // words of the command line
  char** argv_;                               // the words
  std::initializer_list<OptionTable> tables_; // the options known
  int i_ = 0;                                 // the word being read
  CommandLine line_;                          // what was read so far
};

} // namespace

bool takeNumber(const char** text, uint32_t* value, unsigned long limit) {
  if (**text < '0' || **text > '9') return false;
  errno = 0;
  char* end;
  const unsigned long number = std::strtoul(*text, &end, 10);
  if (errno != 0 || number > limit) return false;
  *value = static_cast<uint32_t>(number);
  *text = end;
  return true;
}

bool parseUnsigned(const char* text, uint32_t* value) { return takeNumber(&text, value) && *text == '\0'; }

bool Argument::is(const char* name) const { return option != nullptr && std::strcmp(option->name, name) == 0; }

CommandLine parseCommandLine(int argc, char** argv, std::initializer_list<OptionTable> tables) {
  return Reader(argc, argv, tables).read();
}

const Option* findOption(std::initializer_list<OptionTable> tables, const char* name) {
  return byName(tables, name, std::strlen(name));
}

} // namespace cli
