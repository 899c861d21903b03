// SPDX-License-Identifier: MIT
// The one command-line parser of the file commands, for one file and for
// batches, and the outcome of their work.
#include "cli/file_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/batch_options.h"
#include "cli/batch_plan.h"
#include "cli/batch_runner.h"
#include "cli/destination_rules.h"
#include "transform/ending_signals.h"
#include "cli/terminal_text.h"
#include "codec/common/memory_budget.h"
#include "transform/driver_support.h"
#include "transform/image_header.h"

namespace cli {

namespace {

constexpr const char* kFileListName = "-"; // in a batch: the names come from standard input

// The command line of a file command, parsed.
struct Parsed {
  FileCommandOptions options;  // the command's choices
  BatchOptions batch;          // the batch's
  std::vector<char*> operands; // the words that are not options, in order
};

// The words of a single form's operands ("IN OUT GEOMETRY").
std::vector<std::string> operandWords(const char* operands) {
  std::vector<std::string> words;
  for (const char* c = operands; *c != '\0';) {
    const char* end = std::strchr(c, ' ');
    if (end == nullptr) end = c + std::strlen(c);
    if (end != c) words.emplace_back(c, end);
    c = *end == '\0' ? end : end + 1;
  }
  return words;
}

// The single form's operands of a command with these options.
const char* operandsOf(const FileCommand& command, const FileCommandOptions& options) {
  return command.operandsWith != nullptr ? command.operandsWith(options) : command.operands;
}

// Whether an operand word of the grammar names a file the command reads.
bool namesFile(const std::string& word) { return word == "IN" || word == "BASE" || word == "DROP"; }

// Where OUT stands among the single form's operands.
size_t outPosition(const std::vector<std::string>& words) {
  return size_t(std::find(words.begin(), words.end(), "OUT") - words.begin());
}

// Parses the options and collects the operands; false after a usage message.
bool parse(const FileCommand& command, int argc, char** argv, Parsed* parsed) {
  if (command.prepare != nullptr) command.prepare(&parsed->options);
  const CommandLine line = parseCommandLine(argc, argv, {command.options, kWriteOptions, kBatchOptions});
  if (!line.error.empty()) {
    usageError(command.name, "%s", line.error.c_str());
    return false;
  }
  for (const Argument& argument : line.arguments) {
    if (argument.option == nullptr) {
      parsed->operands.push_back(const_cast<char*>(argument.value));
      continue;
    }
    Take took = command.takeOption != nullptr ? command.takeOption(command.name, argument, &parsed->options) : Take::No;
    if (took == Take::No) took = takeWriteOption(command.name, argument, &parsed->options.output);
    if (took == Take::No) took = takeBatchOption(command.name, argument, &parsed->batch);
    if (took == Take::Error) return false;
  }
  const std::string conflict = batchConflict(parsed->batch);
  if (!conflict.empty()) usageError(command.name, "%s", conflict.c_str());
  return conflict.empty();
}

// The command's own operands (the single form's without IN and OUT); false after a usage message.
bool takeOwnOperands(const FileCommand& command, std::vector<char*> own, FileCommandOptions* options) {
  own.push_back(nullptr);
  return command.takeOperands == nullptr || command.takeOperands(command.name, own.data(), options);
}

// Whether the grammar's last word repeats ("GEOMETRY...").
bool repeatsLast(const std::vector<std::string>& words) { return !words.empty() && words.back().ends_with("..."); }

// `work` on one file, the times of `in` given to `out` afterwards with --keep-time.
FileOutcome workOnFile(const FileCommand& command, const char* in, const char* out, const FileCommandOptions& options,
                       bool keepTime) {
  if (isDirectory(in)) {
    FileOutcome refused;
    refused.reason = failureReason(in, "is a directory", out);
    return refused;
  }
  struct stat before;
  const bool timed = keepTime && stat(in, &before) == 0;
  FileOutcome outcome = command.work(command.name, in, out, options);
  if (timed && outcome.result != FileResult::Failed) {
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    if (utimensat(AT_FDCWD, out, times, 0) != 0)
      outcome.lines.push_back(std::string("quiltkit-cli ") + command.name + ": cannot keep the times of " + in +
                              " on " + out + ": " + std::strerror(errno));
  }
  return outcome;
}

// Whether OUT may receive the result (destination_rules.h); prints why not.
// Where every operand but OUT is a file and OUT too is a JPEG file, the
// names may well be a glob of inputs (orient *.jpg on two photos): the
// refusal also names --in-place, the way to change files where they are.
bool destinationAllowed(const FileCommand& command, const std::vector<std::string>& inputs, const char* out,
                        bool force) {
  const DestinationCheck check = checkDestination(out, inputs, force);
  if (check.refusal == Refusal::None) return true;
  std::string text = check.text;
  if (check.refusal == Refusal::Exists && looksLikeJpeg(out) &&
      std::all_of(inputs.begin(), inputs.end(), [](const std::string& input) { return looksLikeJpeg(input); })) {
    std::string names;
    for (const std::string& input : inputs) names += (names.empty() ? "" : ", ") + input;
    text += " (" + names + " and " + out + (inputs.size() == 1 ? " are both" : " are all") +
            " JPEG files: to change each where it is, use quiltkit-cli " + command.name + " --in-place)";
  }
  std::fprintf(stderr, "quiltkit-cli %s: %s\n", command.name, text.c_str());
  return false;
}

int runSingle(const FileCommand& command, const Parsed& parsed) {
  const char* grammar = operandsOf(command, parsed.options);
  const std::vector<std::string> words = operandWords(grammar);
  const bool counted =
      repeatsLast(words) ? parsed.operands.size() >= words.size() : parsed.operands.size() == words.size();
  if (!counted) return usageError(command.name, "needs %s", grammar);
  const size_t outAt = outPosition(words);
  std::vector<char*> own;
  std::vector<std::string> inputs{parsed.operands[0]};
  for (size_t i = 1; i < parsed.operands.size(); ++i) {
    if (i == outAt) continue;
    own.push_back(parsed.operands[i]);
    if (namesFile(words[std::min(i, words.size() - 1)])) inputs.emplace_back(parsed.operands[i]); // drop's DROP
  }
  FileCommandOptions options = parsed.options;
  if (!takeOwnOperands(command, own, &options)) return 2;
  options.output.write.threads = int(threadCount());
  const char* out = parsed.operands[outAt];
  if (!destinationAllowed(command, inputs, out, options.output.force)) return 1;
  transform::CleanupOnSignals cleanup;
  const FileOutcome outcome = workOnFile(command, parsed.operands[0], out, options, parsed.batch.keepTime);
  std::fputs(outcomeText(command.name, outcome).c_str(), stderr);
  return outcome.result == FileResult::Failed ? 1 : 0;
}

// The files of a batch: the operands after the command's own, `-` replaced
// by the names on standard input (read once).
std::vector<std::string> batchFiles(const Parsed& parsed, size_t ownCount) {
  std::vector<std::string> files;
  bool listRead = false;
  for (auto it = parsed.operands.begin() + std::ptrdiff_t(ownCount); it != parsed.operands.end(); ++it) {
    if (std::strcmp(*it, kFileListName) != 0) {
      files.emplace_back(*it);
    } else if (!listRead) {
      listRead = true;
      std::vector<std::string> listed = readFileList(stdin, parsed.batch.nulSeparated);
      files.insert(files.end(), listed.begin(), listed.end());
    }
  }
  return files;
}

// In a batch a note must say which file it is about: the command's lines
// that do not name the input get its name after the command's.
void nameTheFile(const char* command, const std::string& input, FileOutcome* outcome) {
  const std::string prefix = std::string("quiltkit-cli ") + command + ": ";
  for (std::string& line : outcome->lines)
    if (line.starts_with(prefix) && line.find(input, prefix.size()) == std::string::npos)
      line.insert(prefix.size(), input + ": ");
}

// Works through the planned items; prints their lines and the summary; the exit status.
int runItems(const FileCommand& command, FileCommandOptions options, const BatchOptions& batch,
             const std::vector<BatchItem>& items) {
  const unsigned jobs = batch.jobs != 0 ? batch.jobs : processorCount();
  options.output.write.threads = jobs > 1 ? 1 : int(threadCount()); // several jobs fill the processors already
  codec::shareMemoryBudget(std::min<size_t>(jobs, std::max<size_t>(items.size(), 1)));
  const ItemWork work = [&](const BatchItem& item) {
    FileOutcome outcome = workOnFile(command, item.input.c_str(), item.output.c_str(), options, batch.keepTime);
    if (outcome.result == FileResult::Written && !item.note.empty())
      outcome.note(command.name, options.output.quiet, item.note);
    nameTheFile(command.name, item.input, &outcome);
    return outcome;
  };
  StopSignals signals;
  BatchPrinter printer(stderr, command.name, items.size(), progressStyle(options.output.quiet));
  runBatch(items, work, jobs, printer, signals.stop());
  const BatchTally tally = printer.close();
  if (tally.failed != 0 || tally.notStarted != 0 || !options.output.quiet)
    std::fprintf(stderr, "quiltkit-cli %s: %s\n", command.name, summaryText(tally).c_str());
  signals.endByCaughtSignal();
  return batchExitStatus(tally);
}

int runBatchForm(const FileCommand& command, const Parsed& parsed) {
  std::vector<std::string> words = operandWords(operandsOf(command, parsed.options));
  words.erase(words.begin() + std::ptrdiff_t(outPosition(words)));
  std::string ownWords;
  for (size_t i = 1; i < words.size(); ++i) ownWords += batchOperandWord(words[i]) + " ";
  const size_t ownCount = words.size() - 1;
  if (parsed.operands.size() <= ownCount)
    return usageError(command.name, "a batch needs %sFILE... (- reads the names from standard input)",
                      ownWords.c_str());
  FileCommandOptions options = parsed.options;
  const std::vector<char*> own(parsed.operands.begin(), parsed.operands.begin() + std::ptrdiff_t(ownCount));
  if (!takeOwnOperands(command, own, &options)) return 2;
  if (!parsed.batch.outDir.empty()) {
    const std::string problem = outDirProblem(parsed.batch.outDir);
    if (!problem.empty()) return usageError(command.name, "%s", problem.c_str());
  }
  const std::vector<std::string> sharedInputs(own.begin(), own.end());
  return runItems(command, options, parsed.batch,
                  planBatch(batchFiles(parsed, ownCount), parsed.batch, sharedInputs, options.output.force));
}

} // namespace

std::string batchOperandWord(const std::string& word) {
  if (!word.ends_with("...")) return word;
  const std::string one = word.substr(0, word.size() - 3);
  return one + "[," + one + "...]";
}

void FileOutcome::note(const char* command, bool quiet, const std::string& text) {
  if (!quiet) lines.push_back(std::string("quiltkit-cli ") + command + ": " + text);
}

std::string outcomeText(const char* command, const FileOutcome& outcome) {
  std::string text;
  for (const std::string& line : outcome.lines) text += escapeControls(line) + "\n";
  if (outcome.result == FileResult::Failed)
    text += std::string("quiltkit-cli ") + command + ": " + escapeControls(outcome.reason) + "\n";
  return text;
}

std::string failureReason(const std::string& file, const std::string& text, const char* destination) {
  const std::string untouched = file == destination ? "left as it was" : notWrittenReason(destination, false);
  return file + ": " + text + "; " + untouched;
}

FileOutcome driverOutcome(const char* command, const char* destination, int result, const transform::DriverLog& log,
                          bool quiet) {
  FileOutcome outcome;
  const std::string prefix = std::string("quiltkit-cli ") + command + ": ";
  for (const transform::DriverLogEntry& entry : log.messages) {
    if (entry.fatal && result == 0 && outcome.reason.empty()) {
      // The first error is the reason: a failed write names the system's.
      outcome.reason = transform::isWriteFailure(entry.code) ? "cannot write " + entry.file + ": " + entry.text
                                                             : failureReason(entry.file, entry.text, destination);
      continue;
    }
    const char* kind = entry.fatal ? "" : entry.lostData ? "warning: " : "note: ";
    if (entry.fatal || entry.lostData || !quiet)
      outcome.lines.push_back(prefix + kind + entry.file + ": " + entry.text);
  }
  if (result == 0) {
    if (outcome.reason.empty()) outcome.reason = notWrittenReason(destination, log.onlyDamaged());
    return outcome;
  }
  outcome.result = FileResult::Written;
  for (const std::string& text : log.notes) outcome.note(command, quiet, text);
  if (log.warnings != 0)
    outcome.note(command, quiet, std::string(destination) + " written with the damaged blocks grey");
  return outcome;
}

namespace {

constexpr std::string_view kInvalidRegion = "Invalid crop request"; // the codec's words for it

} // namespace

bool regionRefused(const FileOutcome& outcome) {
  return outcome.result == FileResult::Failed && outcome.reason.find(kInvalidRegion) != std::string::npos;
}

void addRegionSizes(FileOutcome* outcome, const std::string& sizes) {
  if (regionRefused(*outcome))
    outcome->reason.insert(outcome->reason.find(kInvalidRegion) + kInvalidRegion.size(), " (" + sizes + ")");
}

std::string imageSizeText(const char* path) {
  transform::ImageHeader header;
  if (transform::readImageHeader(path, &header) == 0) return {};
  return std::to_string(header.width) + " x " + std::to_string(header.height);
}

int runFileCommand(const FileCommand& command, int argc, char** argv) {
  Parsed parsed;
  if (!parse(command, argc, argv, &parsed)) return 2;
  return parsed.batch.batch() ? runBatchForm(command, parsed) : runSingle(command, parsed);
}

} // namespace cli
