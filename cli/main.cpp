// SPDX-License-Identifier: MIT
// quiltkit-cli: the command-line face of Quiltkit.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/batch_options.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "cli/transform_command.h"

namespace {

// The option tables a command takes besides its own.
enum Takes {
  // Dispatches the quiltkit-cli command line. main first checks JPEGMEM and that there is a word
  // to act on. A first word beginning with '-' goes to runProgramOption, and any other to
  // runCommand. Either result passes through finish, which turns a failed write to standard output
  // into an error status. runCommand finds the row in kCommands and parses the words against the
  // option tables its Takes value selects, only to catch --help and --threads. It then gives the
  // untouched words to the row's handler, or, when the handler is null, to the file command of the
  // same name. kCommands also drives all the help: printUsage lists each row's usage and example,
  // and printCommandHelp shows one row's options and batch form.
  kOwnOnly = 0,      // its own options only
  kWrite = 1,        // the common options of the commands that write JPEG files
  // The value 3 holds the kWrite bit and one more, so `takes & kWrite` is true for both kWrite and
  // kWriteAndBatch. The batch tables are chosen by comparing for equality with kWriteAndBatch.
  kWriteAndBatch = 3 // those and the batch options
};

// One row per command. The order of kCommands is the order of the usage list and of commandNames.
struct Command {
  const char* name;                  // word on the command line
  int (*run)(int argc, char** argv); // handler; null for a file command (file_command.h)
  const char* usage;                 // one-line synopsis
  const char* example;               // one example call
  const cli::OptionTable* own;       // the command's own options
  Takes takes;                       // the shared option tables it takes
};

// Stands in for any table a command does not take, so parseCommandLine always gets three tables.
// printOptions prints nothing for it, not even a title.
const cli::OptionTable kNoOptions;

// The usage strings are printed as they stand. For a row that takes batches, printCommandHelp
// builds the batch synopsis from the file command's operand grammar, not from this text.
const Command kCommands[] = {
    {"info", cli::runInfo, "info FILE... [--json] [--check] [--trace LEVEL]", "quiltkit-cli info photo.jpg --json",
     &cli::kInfoOptions, kOwnOnly},
    {"transcode", nullptr,
     "transcode IN OUT [--coding huffman|optimized|arithmetic] [--progressive] [--copy none|comments|all] "
     "[--comment TEXT]",
     "quiltkit-cli transcode in.jpg out.jpg --coding optimized", &kNoOptions, kWriteAndBatch},
    {"crop", nullptr,
     "crop IN OUT WxH[+X+Y] [--rotate 90|180|270 | --flip h|v | --orient] [--stored] [--perfect] [common options]\n"
     "  crop IN OUT --trim-borders [--tolerance N] [common options]",
     "quiltkit-cli crop scan.jpg photo.jpg --trim-borders", &cli::kCropOptions, kWriteAndBatch},
    {"drop", nullptr, "drop BASE DROP OUT [--x N] [--y N] [--from-right] [--from-bottom] [common options]",
     "quiltkit-cli drop photo.jpg logo.jpg out.jpg --from-bottom --x 16 --y 16", &cli::kDropOptions, kWriteAndBatch},
    {"join", cli::runJoin,
     "join OUT FRAME[@WxH+X+Y][:logo,legend=N] [--logo] [--legend N]... [--columns N] [--rows N] [--spacing H,V] "
     "[--drop-bases LOGO,L1,L2,L3] [common options]",
     "quiltkit-cli join grid.jpg a.jpg:logo b.jpg@320x240+0+0 --legend 2 --columns 2 --rows 1", &cli::kJoinOptions,
     kWrite},
    {"rotate", nullptr, "rotate IN OUT 90|180|270 [--stored] [--perfect] [common options]",
     "quiltkit-cli rotate photo.jpg upright.jpg 90", &cli::kTurnOptions, kWriteAndBatch},
    {"flip", nullptr, "flip IN OUT horizontal|vertical [--stored] [--perfect] [common options]",
     "quiltkit-cli flip photo.jpg mirror.jpg horizontal", &cli::kTurnOptions, kWriteAndBatch},
    {"transpose", nullptr, "transpose IN OUT [--stored] [--perfect] [common options]",
     "quiltkit-cli transpose photo.jpg transposed.jpg", &cli::kTurnOptions, kWriteAndBatch},
    {"transverse", nullptr, "transverse IN OUT [--stored] [--perfect] [common options]",
     "quiltkit-cli transverse photo.jpg transversed.jpg", &cli::kTurnOptions, kWriteAndBatch},
    {"grayscale", nullptr, "grayscale IN OUT [common options]", "quiltkit-cli grayscale photo.jpg grey.jpg",
     &kNoOptions, kWriteAndBatch},
    {"orient", nullptr, "orient IN OUT [--perfect] [common options]", "quiltkit-cli orient camera.jpg upright.jpg",
     &cli::kTransformOptions, kWriteAndBatch},
    {"redact", nullptr,
     "redact IN OUT GEOMETRY... [--style flat|pixelate] [--fill grey|black|mean] [--cell N] [common options]",
     "quiltkit-cli redact photo.jpg shared.jpg 120x40+300+410 64x64+20+20 --fill black", &cli::kRedactOptions,
     kWriteAndBatch},
    {"decode", cli::runDecode, "decode IN OUT.bmp|OUT.ppm|OUT.pgm [--scale M/N] [--accept-damaged] [--force]",
     "quiltkit-cli decode photo.jpg photo.ppm --scale 1/2", &cli::kDecodeOptions, kOwnOnly},
};

// The options of the program itself (before a command).
constexpr cli::Option kProgramOptions[] = {
    {"--version", 'V', nullptr, "show the version and the licence and exit"},
};

const Command* findCommand(const char* name) {
  // An exact, case-sensitive comparison, so the first row with that name wins. A name not in the
  // table gives null, which runCommand reports as a usage error.
  for (const Command& c : kCommands)
    if (std::strcmp(name, c.name) == 0) return &c;
  return nullptr;
}

// "-j, --jobs N" as the help shows an option.
std::string optionSpelling(const cli::Option& option) {
  // Four spaces stand in for "-j, " so that long names line up whether or not an option has a
  // letter. For example, letter 'j', name "--jobs" and value "N" give "-j, --jobs N".
  std::string text = option.letter != 0 ? std::string("-") + option.letter + ", " : "    ";
  text += option.name;
  if (option.value != nullptr) text += std::string(" ") + option.value;
  return text;
}

// One option and its help; a long spelling puts the help on a line of its own.
void printOption(std::FILE* out, const std::string& spelled, const char* help) {
  constexpr int kHelpColumn = 34; // where the help begins
  constexpr int kIndent = 2;      // where the option begins
  // A spelling plus the indent must stay under column 34 to share a line with its help. "-j,
  // --jobs N" (12 characters) is padded out to column 34. A spelling of 32 or more characters gets
  // a line of its own, with the help below it at column 34.
  if (int(spelled.size()) + kIndent < kHelpColumn)
    std::fprintf(out, "%*s%-*s%s\n", kIndent, "", kHelpColumn - kIndent, spelled.c_str(), help);
  else
    std::fprintf(out, "%*s%s\n%*s%s\n", kIndent, "", spelled.c_str(), kHelpColumn, "", help);
}

// The options of `table` under `title`, one a line with its help.
void printOptions(std::FILE* out, const char* title, const cli::OptionTable& table) {
  // An empty table prints no title either.
  if (table.empty()) return;
  std::fprintf(out, "\n%s:\n", title);
  for (const cli::Option& option : table) printOption(out, optionSpelling(option), option.help);
}

// The operands of a batch of `command`: those of its single form but IN and OUT, then the files.
std::string batchOperands(const Command& command) {
  std::string words;
  // The lookup's result is dereferenced, so this expects the command's name to be one that
  // findFileCommand knows.
  const char* grammar = cli::findFileCommand(command.name)->operands;
  // Splits the grammar at single spaces. When there is no space left, the rest of the string is
  // the last word.
  for (const char* c = grammar; *c != '\0';) {
    const char* end = std::strchr(c, ' ');
    const std::string word(c, end != nullptr ? end : c + std::strlen(c));
    // IN, OUT and BASE are replaced by the batch's files, and every other word is renamed by
    // batchOperandWord. For example, crop's "IN OUT GEOMETRY" becomes
    // batchOperandWord("GEOMETRY"), a space, and then "FILE...".
    if (word != "IN" && word != "OUT" && word != "BASE") words += cli::batchOperandWord(word) + " ";
    c = end != nullptr ? end + 1 : c + std::strlen(c);
  }
  return words + "FILE...";
}

// The help of one command: its usage, an example and its options.
void printCommandHelp(std::FILE* out, const Command& command) {
  std::fprintf(out, "usage: quiltkit-cli %s\n", command.usage);
  // The batch form is shown only for kWriteAndBatch, the same test that selects the batch tables
  // in runCommand.
  if (command.takes == kWriteAndBatch)
    std::fprintf(out, "       quiltkit-cli %s --in-place|--out-dir DIR|--suffix S [options] %s\n", command.name,
                 batchOperands(command).c_str());
  std::fprintf(out, "  e.g. %s\n", command.example);
  printOptions(out, "options", *command.own);
  // The bit test also admits kWriteAndBatch, so every command that writes JPEG files lists the
  // common options.
  if (command.takes & kWrite) printOptions(out, "common options", cli::kWriteOptions);
  if (command.takes == kWriteAndBatch)
    printOptions(out, "many files at once (- reads the names from standard input)", cli::kBatchOptions);
  std::fprintf(out, "\n");
  // The thread and help options are listed for every command, whatever its Takes value.
  printOption(out, optionSpelling(cli::kThreadsOption), cli::kThreadsOption.help);
  printOption(out, optionSpelling(cli::kHelpOption), cli::kHelpOption.help);
  printOption(out, "    --", "ends the options: every word after it is an operand");
  std::fprintf(out, "\nquiltkit-cli --help tells more; so does the manual page quiltkit-cli(1).\n");
}

// The names of the commands, on one line.
std::string commandNames() {
  std::string names;
  // Joined by single spaces in table order. This is the list shown after an unknown command or
  // when there is none.
  for (const Command& c : kCommands) names += (names.empty() ? "" : " ") + std::string(c.name);
  return names;
}

void printUsage(std::FILE* out) {
  std::fprintf(out, "Quiltkit %s: lossless work on JPEG files at the level of their DCT blocks\n\n", QK_VERSION);
  std::fprintf(out,
               "usage: quiltkit-cli COMMAND ARGS...   (or -h, --help; -V, --version)\n"
               "       quiltkit-cli COMMAND --help    (one command's usage and options)\n\ncommands:\n");
  for (const Command& c : kCommands) std::fprintf(out, "  %s\n      e.g. %s\n", c.usage, c.example);
  // This whole text is fprintf's format with no argument after it. A percent sign must therefore
  // be doubled, as in "0.5%%", which prints 0.5%, and any % added later needs the same.
  std::fprintf(
      out,
      "\ncommon options of the commands that write JPEG files:\n"
      "  --coding same                           the source's coding: progressive stays progressive,\n"
      "                                          arithmetic stays arithmetic, else Huffman optimized (the\n"
      "                                          default; transcode's is optimized; join keeps the first frame's)\n"
      "  --coding huffman|optimized|arithmetic   another entropy coding\n"
      "  --copy none|comments|all                markers carried over (default all)\n"
      "  --comment TEXT                          comment written first\n"
      "  --progressive                           write a progressive file\n"
      "  --verify                                re-read the output and check its coefficients\n"
      "  --accept-damaged                        write even when the input is damaged (damaged blocks grey)\n"
      "  --strip-location                        leave out where the picture was taken: the Exif GPS\n"
      "                                          position and the XMP place properties (exif:GPS...,\n"
      "                                          photoshop:City/State/Country, IPTC locations)\n"
      "  --strip-metadata                        keep only what the picture needs to be shown right:\n"
      "                                          the ICC profile, the JFIF and Adobe segments and the\n"
      "                                          Exif orientation alone; no data after the image\n"
      "  --quiet, -q                             no notes (errors are still shown)\n"
      "  --force, -f                             replace an existing OUT (never an input, never a\n"
      "                                          read-only file); without it an existing OUT is refused\n"
      "\n--threads N (any command): processor threads one file may use (default: one per processor;\n"
      "  a batch of several jobs gives each job one)\n"
      "\nfiles: IN may be - (standard input); OUT may be - (standard output), a FIFO or a character\n"
      "  device, written as a stream. Data after the end of the image (a Motion Photo's video) is\n"
      "  kept by the commands that keep the whole picture (transcode, rotate, flip, transpose,\n"
      "  transverse, grayscale, orient) and left out, with a note, by crop, drop, redact and join.\n"
      "  info reads the headers; info --check reads and checks every scan's data too.\n"
      "\nmany files at once (every command above but info, join and decode): the command's own\n"
      "  operands first (crop's geometry, drop's DROP, rotate's angle, flip's direction, redact's\n"
      "  regions), then the files\n"
      "  --in-place FILE...        each file replaced by its result (atomically; owner, mode and extended\n"
      "                            attributes kept; a file changed meanwhile is left alone; a file with\n"
      "                            other hard links only with --force, which replaces this name only)\n"
      "  --out-dir DIR FILE...     results under DIR with the same names (-o DIR; an existing one:\n"
      "                            --force)\n"
      "  --suffix S                S before each result's extension (beside the input, or in DIR)\n"
      "  -                         the names come from standard input, one a line (-0, --null:\n"
      "                            NUL-separated)\n"
      "  --jobs N                  files worked on at once (default: one per processor; -j N)\n"
      "  --keep-time               each result keeps its input's access and modification times (also\n"
      "                            for one file IN OUT)\n"
      "  e.g. find . -name '*.jpg' -print0 | quiltkit-cli orient --in-place -0 -\n"
      "       quiltkit-cli crop --out-dir frames 640x480+16+32 *.jpg\n"
      "  One bad file never stops the batch; a summary ends it (\"37 written, 1 unchanged (already upright),\n"
      "  2 failed\"). Ctrl+C (or another ending signal) stops after the files in progress; a second\n"
      "  one stops at once. No temporary file is ever left behind.\n"
      "\norientation (rotate, flip, transpose, transverse, orient; crop --rotate/--flip/--orient, whose\n"
      "  frame is given as the output is seen): blocks that only partly fill the image's right or\n"
      "  bottom edge are trimmed when the transform would move them to the left or top, with a note;\n"
      "  --perfect refuses instead (exit 1). orient applies the Exif orientation tag and sets it to 1.\n"
      "  rotate, flip, transpose, transverse (and crop --rotate/--flip) turn the picture as it is shown:\n"
      "  on a file with an Exif orientation tag, the tag's turn and the asked one are made in one lossless\n"
      "  pass and the tag becomes 1; --stored turns the stored samples and keeps the tag. Exif and XMP\n"
      "  sizes, orientation and thumbnail follow every output (info shows the tag).\n"
      "\ncrop --trim-borders: the frame is what lies inside the uniform borders (rows or columns whose\n"
      "  pixels, but for max(2, 0.5%%) of them, stay within --tolerance N levels, default 12, of the\n"
      "  colour at that edge); its left and top edges go out to the block grid, so nothing inside is\n"
      "  cut. Without a uniform border the file is kept as it is (counted unchanged), unless other\n"
      "  options ask for a new file.\n"
      "\ncrop past the image's right or bottom edge: every pixel of the image is kept (its partial\n"
      "  edge blocks whole) and only what lies beyond is grey; a note says how much grey was added.\n"
      "\nredact: each GEOMETRY (in pixels of the stored image; several, or one list joined by commas,\n"
      "  which a batch takes) grows outward to the block grid and is filled flat, every block one\n"
      "  colour (--fill grey, black or the region's mean), or pixelated in cells of --cell N >= 16\n"
      "  pixels, each its mean. Nothing of a region's content is kept, and all outside it is kept\n"
      "  losslessly. The Exif thumbnail is made again from the output; MPF previews, the extended\n"
      "  XMP, Photoshop resources and XMP preview images are left out, each with a note, and so is\n"
      "  any data after the end of the image. Pixelation of small text or faces can sometimes be\n"
      "  undone: flat is the default for that reason.\n"
      "\njoin: a frame's :logo and :legend=N (or --logo, --legend N after it) drop the files\n"
      "  BASE_NxM.jpg named by --drop-bases (default drop/logo,drop/legend1,drop/legend2,drop/legend3)\n"
      "  into its bottom-left and bottom-right corners; N x M is its block size / 8. Each frame is\n"
      "  placed upright (its Exif orientation applied; @WxH+X+Y is taken as it is shown); the grid\n"
      "  gets orientation 1, its own size and a thumbnail of itself; a frame cut to the block grid\n"
      "  is named with what it lost.\n"
      "\nexit status:\n"
      "  0  written (join: every frame placed)\n"
      "  1  failed, reason on stderr: nothing written and OUT left as it was (damaged input:\n"
      "     see --accept-damaged; join: the frames that could be placed are written, the\n"
      "     others are named with the reason; a batch: some file failed, the others are done)\n"
      "  2  usage error (nothing done)\n"
      "  a batch stopped by Ctrl+C prints its summary, then ends by the signal (130 in a shell)\n"
      "\nlimits: a file with more than 1000 scans is refused (encoders write a few dozen); an Exif\n"
      "  thumbnail declaring more pixels than its bytes can hold is never decoded.\n"
      "\nJPEGMEM (thousands of bytes, or millions with m) sets the memory an image may take (a\n"
      "streamed crop takes one row of blocks); without it the budget is one eighth of the machine's\n"
      "memory; JPEGMEM=0 lifts it.\n");
}

} // namespace

namespace cli {

// Reports on stderr and returns 1, the "failed" exit status. It sits outside the anonymous
// namespace, so it can be called from other translation units.
int notAvailable(const char* command) {
  std::fprintf(stderr, "quiltkit-cli: %s: not available yet\n", command);
  return 1;
}

} // namespace cli

namespace {

// Standard output flushed; a failed write (a full disk, a closed pipe, >/dev/full) is an error.
int finish(int status) {
  // ferror is checked as well, because an earlier failed write sets the stream's error flag even
  // when this flush succeeds.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  // errno may be 0 here, so EIO stands in for it and the message always names an error.
  const int error = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "quiltkit-cli: cannot write standard output: %s\n", std::strerror(error));
  // A status that is already non-zero is kept, and a success becomes 1.
  return status == 0 ? 1 : status;
}

int printVersion() {
  std::printf(
      "quiltkit-cli %s\n"
      "Copyright (C) 2026 the Quiltkit developers\n"
      "License MIT: you may use, copy, change and share it; there is no warranty.\n",
      QK_VERSION);
  // Even the version text's write is checked, by finish in main.
  return 0;
}

// Runs the command named by argv[1] on the words after it.
int runCommand(int argc, char** argv) {
  const Command* command = findCommand(argv[1]);
  // An unknown command is a usage error: exit 2, with the list of names to choose from.
  if (command == nullptr) {
    std::fprintf(stderr, "quiltkit-cli: unknown command '%s'\ncommands: %s\n", cli::escapeControls(argv[1]).c_str(),
                 commandNames().c_str());
    return 2;
  }
  // --help or -h anywhere among the options (not after --): the command's help.
  const cli::CommandLine line =
      cli::parseCommandLine(argc - 2, argv + 2,
                            {*command->own, command->takes & kWrite ? cli::kWriteOptions : kNoOptions,
                             command->takes == kWriteAndBatch ? cli::kBatchOptions : kNoOptions});
  // The parse covers only the tables this command takes: its own, kWriteOptions when takes has the
  // kWrite bit, and kBatchOptions only for kWriteAndBatch. Only the help and threads results are
  // used here.
  if (line.help) {
    printCommandHelp(stdout, *command);
    return 0;
  }
  cli::setThreadCount(line.threads); // a usage error is the command's own to report
  // The handler receives the same words after the command name, unparsed, and reads them itself.
  if (command->run != nullptr) return command->run(argc - 2, argv + 2);
  // A null handler means a file command. It is looked up by the same name, and the result is
  // dereferenced.
  return cli::runFileCommand(*cli::findFileCommand(command->name), argc - 2, argv + 2);
}

// The words before a command: --help, --version, or a usage error.
int runProgramOption(int argc, char** argv) {
  // Only kProgramOptions is offered here, so any word meant for a command is not taken as an
  // option at this level.
  const cli::CommandLine line = cli::parseCommandLine(argc - 1, argv + 1, {kProgramOptions});
  if (line.help) {
    printUsage(stdout);
    return 0;
  }
  // The version is printed only when the parse reported no error and its first argument is
  // --version.
  if (line.error.empty() && !line.arguments.empty() && line.arguments[0].is("--version")) return printVersion();
  // Every other case before a command is a usage error: the parser's own message, or "a COMMAND
  // comes first", with exit 2.
  std::fprintf(stderr, "quiltkit-cli: %s\n(quiltkit-cli --help shows the usage)\n",
               line.error.empty() ? "a COMMAND comes first" : cli::escapeControls(line.error).c_str());
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  // A file-size limit then makes a write fail with EFBIG, which the commands
  // report and clean up after, instead of ending the program part-way.
  signal(SIGXFSZ, SIG_IGN);
  // An empty JPEGMEM counts as unset. A value that readableMemoryLimit rejects stops the program
  // with exit 2 before any command runs.
  if (const char* memory = std::getenv("JPEGMEM");
      memory != nullptr && *memory != '\0' && !cli::readableMemoryLimit(memory)) {
    std::fprintf(stderr, "quiltkit-cli: JPEGMEM=%s is not a number of thousands of bytes (or of millions with m)\n",
                 cli::escapeControls(memory).c_str());
    return 2;
  }
  // With no word after the program name, the short usage and the command names go to stderr, with
  // exit 2.
  if (argc < 2) {
    std::fprintf(stderr, "usage: quiltkit-cli COMMAND ARGS...   (quiltkit-cli --help shows the usage)\ncommands: %s\n",
                 commandNames().c_str());
    return 2;
  }
  // Any first word starting with '-', even a lone "-", is read as a program option rather than a
  // command.
  return finish(argv[1][0] == '-' ? runProgramOption(argc, argv) : runCommand(argc, argv));
}
