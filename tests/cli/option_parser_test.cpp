// SPDX-License-Identifier: MIT
// The command-line reader: getopt's habits on a table of command lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/option_parser.h"

namespace {

using namespace cli;

constexpr Option kOwn[] = {
    {"--perfect", 0, nullptr, "refuse trimming"},
    {"--coding", 0, "same|huffman", "the command's own coding"},
};
constexpr Option kShared[] = {
    {"--quiet", 'q', nullptr, "no notes"},
    {"--force", 'f', nullptr, "replace OUT"},
    {"--jobs", 'j', "N", "files at once"},
    {"--out-dir", 'o', "DIR", "results under DIR"},
    {"--coding", 'c', "huffman", "a later --coding: never found"},
    {"-0", '0', nullptr, "NUL-separated names"},
};

// The command line read, as words: "--name=value" for an option, the word for an operand.
std::vector<std::string> read(const std::vector<std::string>& words, CommandLine* line) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  *line = parseCommandLine(int(argv.size()), argv.data(), {kOwn, kShared});
  std::vector<std::string> out;
  for (const Argument& a : line->arguments)
    out.push_back(a.option == nullptr ? a.value
                                      : std::string(a.name()) + (a.value != nullptr ? "=" + std::string(a.value) : ""));
  return out;
}

TEST(OptionParser, ReadsAsGetoptDoes) {
  const struct {
    std::vector<std::string> words; // the command line after the command's name
    std::vector<std::string> read;  // what comes out, in order
    std::string error;              // the usage error, or ""
    bool help;                      // --help or -h came
  } cases[] = {
      {{"a.jpg", "b.jpg", "90"}, {"a.jpg", "b.jpg", "90"}, "", false},
      {{"--jobs", "2", "a"}, {"--jobs=2", "a"}, "", false},
      {{"--jobs=2", "a"}, {"--jobs=2", "a"}, "", false},
      {{"--jobs="}, {"--jobs="}, "", false}, // an empty value is the command's to judge
      {{"--out-dir=x=y"}, {"--out-dir=x=y"}, "", false},
      {{"-j2"}, {"--jobs=2"}, "", false},
      {{"-j", "2"}, {"--jobs=2"}, "", false},
      {{"-qf"}, {"--quiet", "--force"}, "", false},
      {{"-qfj3", "a"}, {"--quiet", "--force", "--jobs=3", "a"}, "", false},
      {{"-qj", "3"}, {"--quiet", "--jobs=3"}, "", false},
      {{"-o", "-"}, {"--out-dir=-"}, "", false},              // a value is the next word, whatever it looks like
      {{"--jobs", "--quiet"}, {"--jobs=--quiet"}, "", false}, // as getopt_long takes it
      {{"-0"}, {"-0"}, "", false},
      {{"-", "a"}, {"-", "a"}, "", false}, // standard input, an operand
      {{"--", "--perfect", "-q", "-"}, {"--perfect", "-q", "-"}, "", false},
      {{"--quiet", "--", "--"}, {"--quiet", "--"}, "", false}, // only the first -- ends the options
      {{"a", "--perfect", "b"}, {"a", "--perfect", "b"}, "", false},
      {{"--coding", "same"}, {"--coding=same"}, "", false},                 // the command's own table first
      {{"--coding=x", "-c", "y"}, {"--coding=x", "--coding=y"}, "", false}, // a letter of a later table
      {{"--bogus"}, {}, "unknown option --bogus", false},
      {{"--bogus=1"}, {}, "unknown option --bogus", false},
      {{"--perf"}, {}, "unknown option --perf", false}, // no abbreviations
      {{"-x"}, {}, "unknown option -x", false},
      {{"-qx"}, {"--quiet"}, "unknown option -x", false},
      {{"--quiet=yes"}, {}, "--quiet takes no value", false},
      {{"--jobs"}, {}, "--jobs needs a value (N)", false},
      {{"a", "-j"}, {"a"}, "-j needs a value (N)", false},
      {{"--help"}, {}, "", true},
      {{"a", "-h", "--bogus"}, {"a"}, "", true}, // nothing after --help is read
      {{"-qh"}, {"--quiet"}, "", true},
      {{"--", "--help"}, {"--help"}, "", false},
      {{"--bogus", "--help"}, {}, "unknown option --bogus", false},
  };
  for (const auto& c : cases) {
    CommandLine line;
    EXPECT_EQ(read(c.words, &line), c.read) << ::testing::PrintToString(c.words);
    EXPECT_EQ(line.error, c.error) << ::testing::PrintToString(c.words);
    EXPECT_EQ(line.help, c.help) << ::testing::PrintToString(c.words);
  }
}

// --threads, known to every command: read into the line, never among its arguments.
TEST(OptionParser, ReadsThreads) {
  const struct {
    std::vector<std::string> words; // the command line after the command's name
    std::vector<std::string> read;  // what comes out, in order
    unsigned threads;               // the threads read (0: none)
    std::string error;              // the usage error, or ""
  } cases[] = {
      {{"a", "--threads", "2", "b"}, {"a", "b"}, 2, ""},
      {{"--threads=3", "-q"}, {"--quiet"}, 3, ""},
      {{"--threads=1", "--threads", "64"}, {}, 64, ""},                       // the last one holds
      {{"--out-dir", "--threads", "a"}, {"--out-dir=--threads", "a"}, 0, ""}, // another option's value
      {{"--", "--threads", "2"}, {"--threads", "2"}, 0, ""},                  // operands after --
      {{"--threads", "0"}, {}, 0, "--threads needs a number from 1 to 64"},
      {{"--threads=65"}, {}, 0, "--threads needs a number from 1 to 64"},
      {{"--threads", "2x"}, {}, 0, "--threads needs a number from 1 to 64"},
      {{"--threads", "-1"}, {}, 0, "--threads needs a number from 1 to 64"},
      {{"--threads=99999999999999999999"}, {}, 0, "--threads needs a number from 1 to 64"},
      {{"--threads"}, {}, 0, "--threads needs a value (N)"},
  };
  for (const auto& c : cases) {
    CommandLine line;
    EXPECT_EQ(read(c.words, &line), c.read) << ::testing::PrintToString(c.words);
    EXPECT_EQ(line.threads, c.threads) << ::testing::PrintToString(c.words);
    EXPECT_EQ(line.error, c.error) << ::testing::PrintToString(c.words);
  }
}

TEST(OptionParser, ValuesPointIntoTheWords) {
  std::string words[] = {"-j12", "--out-dir=dir"};
  char* argv[] = {words[0].data(), words[1].data()};
  const CommandLine line = parseCommandLine(2, argv, {kShared});
  ASSERT_EQ(line.arguments.size(), 2u);
  EXPECT_EQ(line.arguments[0].value, argv[0] + 2);
  EXPECT_EQ(line.arguments[1].value, argv[1] + 10);
  EXPECT_TRUE(line.arguments[1].is("--out-dir"));
  EXPECT_FALSE(line.arguments[1].is("--out"));
}

TEST(OptionParser, FindsOptionsByName) {
  EXPECT_EQ(findOption({kOwn, kShared}, "--coding"), &kOwn[1]);
  EXPECT_EQ(findOption({kShared}, "--coding"), &kShared[4]);
  EXPECT_EQ(findOption({kOwn}, "--help"), &kHelpOption);
  EXPECT_EQ(findOption({}, "--threads"), &kThreadsOption);
  EXPECT_EQ(findOption({kOwn}, "--jobs"), nullptr);
}

} // namespace
