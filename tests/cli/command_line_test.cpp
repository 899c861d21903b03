// SPDX-License-Identifier: MIT
// The habits of quiltkit-cli's command line, run as a separate process: per
// command help, unknown commands and options, --name=VALUE, short options,
// "--", write errors on standard output; and the help, the manual page and
// the completion naming the same options.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/test_files.h"
#include "support/usage_text.h"

namespace testsupport {
namespace {

// A JPEG file whose size is a whole number of blocks: turned without a note.
constexpr const char* kAligned = "h444_24x16_rst2.jpg";

// The first line of `text` (without its newline).
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// `words` with "{in}" a copy of a JPEG file, "{out}" a fresh output and "{dir}" the scratch directory.
std::vector<std::string> spelled(std::vector<std::string> words, const ScratchDir& dir) {
  for (std::string& word : words) {
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"{in}", dir.path("in.jpg")},
                                      {"{out}", dir.path("out.jpg")},
                                      {"{dir}", dir.dir}}) {
      for (size_t at = word.find(name); at != std::string::npos; at = word.find(name))
        word.replace(at, name.size(), value);
    }
  }
  return words;
}

// JPEGMEM that cannot be read is a usage error, not a budget silently left as it was.
TEST(CommandLine, UnreadableJpegMem) {
  for (const char* value : {"abc", "12k", "-5", "1.5m", "m"}) {
    const CliResult r = runCli({"info", fixturePath(kAligned)}, {std::string("JPEGMEM=") + value});
    EXPECT_EQ(r.exitCode, 2) << value;
    EXPECT_EQ(r.standardErr, "quiltkit-cli: JPEGMEM=" + std::string(value) +
                                 " is not a number of thousands of bytes (or of millions with m)\n");
  }
  for (const char* value : {"0", "4000", "9m", "9M"})
    EXPECT_EQ(runCli({"info", fixturePath(kAligned)}, {std::string("JPEGMEM=") + value}).exitCode, 0) << value;
}

TEST(CommandLine, HabitsTable) {
  constexpr bool kOut = true, kErr = false; // which stream the first line is read from
  const struct {
    std::vector<std::string> args; // the arguments ({in}, {out}, {dir} as spelled() says)
    int status;                    // expected exit status
    bool out;                      // the line is standard output's (else standard error's)
    std::string line;              // the start of its first line ("" with exact: nothing at all)
  } cases[] = {
      // Help and version, of the program and of each command, anywhere among the options.
      {{"--help"}, 0, kOut, "Quiltkit "},
      {{"-h"}, 0, kOut, "Quiltkit "},
      {{"--version"}, 0, kOut, "quiltkit-cli "},
      {{"-V"}, 0, kOut, "quiltkit-cli "},
      {{"rotate", "--help"}, 0, kOut, "usage: quiltkit-cli rotate IN OUT 90|180|270"},
      {{"rotate", "{in}", "{out}", "-h"}, 0, kOut, "usage: quiltkit-cli rotate IN OUT 90|180|270"},
      {{"crop", "-qh"}, 0, kOut, "usage: quiltkit-cli crop IN OUT WxH[+X+Y]"},
      {{"info", "--json", "--help"}, 0, kOut, "usage: quiltkit-cli info FILE..."},
      {{"join", "-h"}, 0, kOut, "usage: quiltkit-cli join OUT FRAME"},
      {{"decode", "--help"}, 0, kOut, "usage: quiltkit-cli decode IN"},
      // Unknown commands and options: one line, exit 2.
      {{"bogus"}, 2, kErr, "quiltkit-cli: unknown command 'bogus'"},
      {{}, 2, kErr, "usage: quiltkit-cli COMMAND ARGS..."},
      {{"-x"}, 2, kErr, "quiltkit-cli: unknown option -x"},
      {{"--versio"}, 2, kErr, "quiltkit-cli: unknown option --versio"},
      {{"rotate", "-x", "{in}", "{out}", "90"}, 2, kErr, "quiltkit-cli rotate: unknown option -x"},
      {{"rotate", "--perfect=yes", "{in}", "{out}", "90"}, 2, kErr, "quiltkit-cli rotate: --perfect takes no value"},
      {{"rotate", "{in}", "{out}", "90", "--coding"},
       2,
       kErr,
       "quiltkit-cli rotate: --coding needs a value (same|huffman|optimized|arithmetic)"},
      {{"transcode", "-j"}, 2, kErr, "quiltkit-cli transcode: -j needs a value (N)"},
      {{"info", "-q", "{in}"}, 2, kErr, "quiltkit-cli info: unknown option -q"},
      {{"transcode", "--coding", "fast", "{in}", "{out}"},
       2,
       kErr,
       "quiltkit-cli transcode: --coding does not take 'fast'"},
      // --threads, taken by every command before its own options are read.
      {{"info", "--threads=0", "{in}"}, 2, kErr, "quiltkit-cli info: --threads needs a number from 1 to "},
      {{"rotate", "{in}", "{out}", "90", "--threads", "1"}, 0, kErr, ""},
      // --name=VALUE and short options, bundled or with their values joined.
      {{"rotate", "--coding=huffman", "{in}", "{out}", "90"}, 0, kErr, ""},
      {{"transcode", "--jobs=2", "{in}", "{out}"},
       2,
       kErr,
       "quiltkit-cli transcode: --jobs and -0 need --in-place, --out-dir or --suffix"},
      {{"transcode", "-qj2", "-o{dir}/sub", "{in}"}, 0, kErr, ""},
      {{"rotate", "-qj", "2", "--suffix=_r", "90", "{in}"}, 0, kErr, ""},
      {{"rotate", "--suffix", "_r", "-j", "1", "90", "{in}"}, 0, kErr, "quiltkit-cli rotate: 1 written"},
      // "--" ends the options; "-" is an operand.
      {{"rotate", "--", "--help"}, 2, kErr, "quiltkit-cli rotate: needs IN OUT 90|180|270"},
      {{"info", "--", "-q"}, 1, kErr, "quiltkit-cli: -q: No such file or directory"},
      // Many files for info; a scale the decoder does not have is named with the one used.
      {{"info", "{in}", "{in}"}, 0, kOut, "file:             {in}"},
      {{"info", "--json", "{in}", "{in}"}, 0, kOut, "{\"file\":\"{in}\""},
      {{"decode", "{in}", "{dir}/a.ppm", "--scale=3/7"},
       0,
       kErr,
       "quiltkit-cli decode: --scale 3/7 is not one of the decoder's scales (n/8, n from 1 to 16): 1/2 used (12 x 8)"},
      {{"decode", "{in}", "{dir}/b.ppm", "--scale", "3/1"},
       0,
       kErr,
       "quiltkit-cli decode: --scale 3/1 is not one of the decoder's scales (n/8, n from 1 to 16): 2/1 used (48 x 32)"},
      {{"decode", "{in}", "{dir}/c.ppm", "--scale", "1/2"}, 0, kErr, ""},
      // A directory as input is named as one.
      {{"rotate", "{dir}/sub", "{out}", "90"},
       1,
       kErr,
       "quiltkit-cli rotate: {dir}/sub: is a directory; {out} not written (left as it was)"},
      {{"drop", "{in}", "{dir}", "{out}"},
       1,
       kErr,
       "quiltkit-cli drop: {dir}: is a directory; {out} not written (left as it was)"},
      {{"info", "{dir}"}, 1, kErr, "quiltkit-cli: {dir}: is a directory"},
      {{"decode", "{dir}", "{dir}/d.ppm"}, 1, kErr, "quiltkit-cli decode: {dir}: is a directory"},
      {{"join", "{out}", "{dir}"}, 1, kErr, "quiltkit-cli join: {dir}: is a directory"},
      // A region that does not fit: the sizes involved.
      {{"crop", "{in}", "{out}", "8x8+20+0"},
       1,
       kErr,
       "quiltkit-cli crop: {in}: Invalid crop request (the frame 8x8+20+0 does not fit the image of 24 x 16); "},
      {{"crop", "--rotate", "90", "{in}", "{out}", "20x8"},
       1,
       kErr,
       "quiltkit-cli crop: {in}: Invalid crop request (the frame 20x8+0+0 as the output is seen does not fit the "
       "image of 24 x 16 before it is turned); "},
      {{"drop", "--x=8", "--from-bottom", "{in}", "{in}", "{out}"},
       1,
       kErr,
       "quiltkit-cli drop: {in}: Invalid crop request (the drop image of 24 x 16 at x 8, y 0 from the bottom does "
       "not fit the base of 24 x 16); "},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    copyFixture(kAligned, dir.path("in.jpg"));
    mkdir(dir.path("sub").c_str(), 0700);
    const std::vector<std::string> args = spelled(c.args, dir);
    const CliResult r = runCli(args);
    const std::string label = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.exitCode, c.status) << label << "\n" << r.standardErr;
    const std::string line = firstLine(c.out ? r.standardOut : r.standardErr);
    const std::string expected = spelled({c.line}, dir)[0];
    if (expected.empty())
      EXPECT_EQ(line, "") << label;
    else
      EXPECT_EQ(line.substr(0, expected.size()), expected) << label;
  }
}

// A file whose name looks like an option is reached after "--", also in a batch.
TEST(CommandLine, OptionLikeFileNamesAfterTheEndOfOptions) {
  ScratchDir dir;
  copyFixture(kAligned, dir.path("--accept-damaged"));
  copyFixture(kAligned, dir.path("-q.jpg"));
  const std::vector<uint8_t> before = readFileBytes(dir.path("-q.jpg"));
  const CliResult single = runCli({"rotate", "--", dir.path("--accept-damaged"), dir.path("-x.jpg"), "90"});
  EXPECT_EQ(single.exitCode, 0) << single.standardErr;
  EXPECT_FALSE(readFileBytes(dir.path("-x.jpg")).empty());
  // Relative names, as a shell's * gives them: run from the directory.
  const CliResult batch =
      runProgram("bash", {"-c", "cd \"$1\" && exec \"$2\" rotate --in-place 180 -- *", "bash", dir.dir, QK_CLI_PATH});
  EXPECT_EQ(batch.exitCode, 0) << batch.standardErr;
  EXPECT_EQ(batch.standardErr, "quiltkit-cli rotate: 3 written\n");
  EXPECT_NE(readFileBytes(dir.path("-q.jpg")), before);
}

// Whatever writes to standard output fails, exit 1 with a message, when it cannot.
TEST(CommandLine, WriteErrorsOnStandardOutput) {
  const std::string file = fixturePath("gray_17x17.jpg");
  const std::vector<std::vector<std::string>> cases = {
      {"--help"}, {"-V"}, {"rotate", "--help"}, {"info", file}, {"info", "--json", file, file}};
  for (const std::vector<std::string>& args : cases) {
    std::vector<std::string> words = {"-c", "exec \"$0\" \"$@\" >/dev/full", QK_CLI_PATH};
    words.insert(words.end(), args.begin(), args.end());
    const CliResult r = runProgram("bash", words);
    EXPECT_EQ(r.exitCode, 1) << ::testing::PrintToString(args);
    EXPECT_EQ(r.standardErr, "quiltkit-cli: cannot write standard output: No space left on device\n")
        << ::testing::PrintToString(args);
  }
}

// The options of one command's help: the words of its option lines.
std::set<std::string> helpOptions(const std::string& help) {
  std::set<std::string> options;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    // An option line: "  -j, --jobs N   help" or "      --x N   help".
    const size_t start = line.find_first_not_of(' ');
    if (start != 2 && start != 6) continue;
    if (line[start] != '-') continue;
    for (const std::string& option : optionsNamed(line.substr(0, line.find("  ", start))))
      if (option != "--") options.insert(option);
  }
  return options;
}

// Each command's help, its completion and the manual page name the same options.
TEST(CommandLine, HelpCompletionAndManualPageAgree) {
  constexpr const char* kCompleter = R"(
source "$1" || exit 1
shift
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_quiltkit_cli
printf '%s\n' "${COMPREPLY[@]}"
)";
  const std::string page = manualPageText("quiltkit-cli");
  for (const HelpCommand& command : helpCommands(runCli({"--help"}).standardOut)) {
    const CliResult help = runCli({command.name, "--help"});
    ASSERT_EQ(help.exitCode, 0) << command.name;
    const std::set<std::string> options = helpOptions(help.standardOut);
    EXPECT_GE(options.size(), 2u) << help.standardOut;
    const CliResult completion =
        runProgram("bash", {"-c", kCompleter, "bash", std::string(QK_SOURCE_DIR) + "/cli/quiltkit.bash-completion",
                            "quiltkit-cli", command.name, "-"});
    std::set<std::string> offered;
    std::istringstream lines(completion.standardOut);
    for (std::string line; std::getline(lines, line);) offered.insert(line);
    EXPECT_EQ(offered, options) << command.name;
    for (const std::string& option : options)
      EXPECT_TRUE(namesOption(page, option)) << "docs/man/quiltkit-cli.1.in does not name " << option;
  }
}

} // namespace
} // namespace testsupport
