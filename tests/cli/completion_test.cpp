// SPDX-License-Identifier: MIT
// The bash completion of quiltkit-cli and quiltkit, run in bash against the
// commands and options of --help and on a directory of files.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/test_files.h"
#include "support/usage_text.h"

namespace testsupport {
namespace {

using Words = std::set<std::string>;

// Sources the completion, sets COMP_WORDS to the words after the directory
// (the last one being completed), calls the function registered for the
// first word and prints what it offers, one per line.
constexpr const char* kCompleter = R"(
cd "$1" || exit 1
source "$2" || exit 1
shift 2
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
function=$(complete -p "$1" | sed -E 's/.* -F ([^ ]+) .*/\1/')
"$function"
printf '%s\n' "${COMPREPLY[@]}"
)";

class Completion : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.jpg", "B.JPG", "c.Jpeg", "d.jfif", "f g.jpe", "e.png", "notes.txt", "x.PPM"}) {
      writeFileBytes(dir_.path(name), {});
    }
    std::filesystem::create_directory(dir_.path("sub dir"));
  }

  // What the completion offers for the last of `words`.
  Words complete(const std::vector<std::string>& words) {
    std::vector<std::string> args = {"-c", kCompleter, "bash", dir_.dir,
                                     std::string(QK_SOURCE_DIR) + "/cli/quiltkit.bash-completion"};
    args.insert(args.end(), words.begin(), words.end());
    const CliResult r = runProgram("bash", args);
    EXPECT_EQ(r.exitCode, 0) << r.standardErr;
    EXPECT_EQ(r.standardErr, "");
    Words offered;
    std::istringstream lines(r.standardOut);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) offered.insert(line);
    }
    return offered;
  }

  ScratchDir dir_; // the files offered
};

TEST_F(Completion, OffersEveryCommandOfHelp) {
  const CliResult help = runCli({"--help"});
  Words expected = {"--help", "-h", "--version", "-V"};
  for (const HelpCommand& command : helpCommands(help.standardOut)) expected.insert(command.name);
  EXPECT_EQ(complete({"quiltkit-cli", ""}), expected);
}

TEST_F(Completion, OffersEveryOptionOfACommandThatHelpNames) {
  const CliResult help = runCli({"--help"});
  const std::vector<std::string> common = optionsNamed(helpSection(help.standardOut, "common options"));
  ASSERT_FALSE(common.empty());
  for (const HelpCommand& command : helpCommands(help.standardOut)) {
    std::vector<std::string> options = optionsNamed(command.usage);
    if (command.usage.find("[common options]") != std::string::npos) {
      options.insert(options.end(), common.begin(), common.end());
    }
    const Words offered = complete({"quiltkit-cli", command.name, "-"});
    for (const std::string& option : options) {
      EXPECT_EQ(offered.count(option), 1u) << command.name << " " << option;
    }
  }
}

TEST_F(Completion, OptionValuesFilesAndPrefixes) {
  const Words jpegFiles = {"a.jpg", "B.JPG", "c.Jpeg", "d.jfif", "f g.jpe", "sub dir"};
  const struct {
    std::vector<std::string> words; // the command line, the last word being completed
    Words offered;                  // what the completion offers
  } cases[] = {
      {{"quiltkit-cli", "tr"}, {"transcode", "transpose", "transverse"}},
      {{"quiltkit-cli", "ro"}, {"rotate"}},
      {{"quiltkit-cli", "crop", "a.jpg", "--rotate", ""}, {"180", "270", "90"}},
      {{"quiltkit-cli", "--h"}, {"--help"}},
      {{"quiltkit-cli", "crop", "a.jpg", "--co"}, {"--coding", "--comment", "--copy"}},
      // --coding same is taken by every command that writes JPEG.
      {{"quiltkit-cli", "join", "o.jpg", "--coding", ""}, {"arithmetic", "huffman", "optimized", "same"}},
      {{"quiltkit-cli", "transcode", "--coding", ""}, {"arithmetic", "huffman", "optimized", "same"}},
      {{"quiltkit-cli", "rotate", "--coding", ""}, {"arithmetic", "huffman", "optimized", "same"}},
      {{"quiltkit-cli", "crop", "--coding", "=", "s"}, {"same"}}, // --coding=s, split at the "="
      // Each operand's words: files only where files go.
      {{"quiltkit-cli", "rotate", "a.jpg", "b.jpg", ""}, {"180", "270", "90"}},
      {{"quiltkit-cli", "rotate", "a.jpg", "--perfect", "-q", "b.jpg", ""}, {"180", "270", "90"}},
      {{"quiltkit-cli", "rotate", "a.jpg", ""}, jpegFiles},
      {{"quiltkit-cli", "flip", "--coding", "same", "a.jpg", "b.jpg", "h"}, {"horizontal"}},
      {{"quiltkit-cli", "flip", "--coding=same", "a.jpg", "b.jpg", ""}, {"horizontal", "vertical"}},
      {{"quiltkit-cli", "crop", "a.jpg", "b.jpg", ""}, {}},                   // a geometry nothing can guess
      {{"quiltkit-cli", "crop", "--trim-borders", "a.jpg", "b.jpg", ""}, {}}, // no third operand
      {{"quiltkit-cli", "transcode", "a.jpg", "b.jpg", ""}, {}},
      {{"quiltkit-cli", "decode", "a.jpg", ""}, {"sub dir", "x.PPM"}},
      // A batch: the command's own operands first, then files.
      {{"quiltkit-cli", "rotate", "--in-place", ""}, {"180", "270", "90"}},
      {{"quiltkit-cli", "rotate", "-j", "2", "-o", "sub dir", ""}, {"180", "270", "90"}},
      {{"quiltkit-cli", "rotate", "--suffix", "_r", "90", "a.jpg", ""}, jpegFiles},
      {{"quiltkit-cli", "flip", "--in-place", "v", ""}, jpegFiles},
      {{"quiltkit-cli", "rotate", "-o", ""}, {"sub dir"}},
      // After -- every word is an operand.
      {{"quiltkit-cli", "rotate", "--", "--perfect", "b.jpg", ""}, {"180", "270", "90"}},
      {{"quiltkit-cli", "rotate", "--", "-"}, {}},
      {{"quiltkit-cli", "orient", "-"},
       {"--perfect",
        "--coding",
        "--copy",
        "--comment",
        "--progressive",
        "--verify",
        "--accept-damaged",
        "--strip-location",
        "--strip-metadata",
        "--quiet",
        "-q",
        "--force",
        "-f",
        "--in-place",
        "--out-dir",
        "-o",
        "--suffix",
        "--jobs",
        "-j",
        "--keep-time",
        "--null",
        "-0",
        "--threads",
        "--help",
        "-h"}},
      {{"quiltkit-cli", "drop", "--copy", "c"}, {"comments"}},
      {{"quiltkit-cli", "decode", "a.jpg", "a.ppm", "--scale", ""}, {"1/1", "1/2", "1/4", "1/8"}},
      {{"quiltkit-cli", "info", "a.jpg", "--trace", ""}, {}}, // a number nothing can guess
      {{"quiltkit-cli", "info", ""}, jpegFiles},              // any letter case of .jpg .jpeg .jpe .jfif
      {{"quiltkit-cli", "transcode", "a.jpg", "B"}, {"B.JPG"}},
      {{"quiltkit-cli", "orient", "--in"}, {"--in-place"}}, // the batch options of a file command
      {{"quiltkit-cli", "crop", "--j"}, {"--jobs"}},
      {{"quiltkit-cli", "decode", "--th"}, {"--threads"}}, // every command takes it
      {{"quiltkit-cli", "info", "a.jpg", "--threads", ""}, {}},
      {{"quiltkit-cli", "join", "o.jpg", "--k"}, {}},             // join takes no batch
      {{"quiltkit-cli", "rotate", "--out-dir", ""}, {"sub dir"}}, // directories only
      {{"quiltkit-cli", "unknown", ""}, {}},
      {{"quiltkit", ""}, jpegFiles},
      {{"quiltkit", "--"}, {"--", "--help", "--version"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(complete(c.words), c.offered) << ::testing::PrintToString(c.words);
  }
}

} // namespace
} // namespace testsupport
