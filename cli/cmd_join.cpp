// SPDX-License-Identifier: MIT
// quiltkit-cli join OUT FRAME...: frames joined into a grid on a grey canvas.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/destination_rules.h"
#include "transform/ending_signals.h"
#include "cli/options.h"
#include "cli/terminal_text.h"
#include "project/drop_paths.h"
#include "project/join_layout.h"
#include "project/settings_file.h"
#include "transform/image_header.h"
#include "transform/pending_output.h"

namespace cli {

namespace {

constexpr const char* kName = "join";
constexpr char kExtrasSeparator = ':'; // FILE[@WxH+X+Y]:logo,legend=N
constexpr const char* kLegendKey = "legend=";

// A drop file base as the settings file gives it, relative to the current directory (backslashes made "/").
std::string dropBase(const std::string& fileBase) { return project::dropPathBase(project::makeDropPath("", fileBase)); }

// The bases of the settings file's defaults.
project::DropFileBases defaultDropBases() {
  project::DropFileBases bases;
  for (int i = 0; i < project::kDropPathCount; i++)
    bases[i] = dropBase(project::dropFileBase(project::Preferences{}, i));
  return bases;
}

// Parses the per-frame extras "logo", "legend=N" separated by commas; `frame` changes only when all parse.
bool parseExtras(const std::string& text, project::FrameEntry* result) {
  project::FrameEntry parsed = *result;
  project::FrameEntry* frame = &parsed;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    uint32_t legend;
    if (item == "logo") {
      frame->dropLogo = true;
    } else if (item.rfind(kLegendKey, 0) == 0 && parseUnsigned(item.c_str() + std::strlen(kLegendKey), &legend) &&
               legend >= 1 && legend <= project::kLegendCount) {
      frame->dropLegend = static_cast<int>(legend);
    } else {
      return false;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  *result = parsed;
  return true;
}

// Parses FILE, FILE@WxH+X+Y, each optionally followed by :logo,legend=N; a
// bare FILE is the whole image. Frames are placed upright: the source's Exif
// orientation is applied, and the rectangle is taken as the photo is shown.
// The source's header gives the block size that names the drop files; a
// frame with a rectangle whose source cannot be read is left to the join,
// which names it among the missing frames.
bool parseFrame(const char* argument, project::FrameEntry* entry, int* status) {
  std::string text = argument;
  size_t colon = text.rfind(kExtrasSeparator);
  if (colon != std::string::npos && parseExtras(text.substr(colon + 1), entry)) text.erase(colon);
  size_t at = text.rfind('@');
  transform::FrameRecord& frame = entry->frame;
  bool whole = at == std::string::npos || !parseGeometry(text.c_str() + at + 1, &frame.region);
  entry->path = whole ? text : text.substr(0, at);
  if (isDirectory(entry->path.c_str())) {
    *status = failure(kName, "%s", directoryText(entry->path.c_str()).c_str());
    return false;
  }
  frame.orientation = transform::orientationKind(transform::fileOrientationTag(entry->path.c_str()));
  const bool needed =
      whole || entry->dropLogo || entry->dropLegend != 0 || frame.orientation != transform::TransformNone;
  transform::ImageHeader header;
  if (!needed) return true; // the join reads it, and names it when it cannot
  if (transform::readImageHeader(entry->path.c_str(), &header)) {
    frame.imageWidth = static_cast<int>(header.width);
    frame.imageHeight = static_cast<int>(header.height);
    frame.blockWidth = static_cast<int>(header.iMCUWidth);
    frame.blockHeight = static_cast<int>(header.iMCUHeight);
    if (whole) frame.region = {0, 0, frame.image().shownWidth(), frame.image().shownHeight()};
  } else if (whole) {
    *status = 1;
    return false;
  }
  return true;
}

// Parses LOGO,L1,L2,L3; backslashes (the settings file's separators) become slashes.
bool parseDropBases(const char* text, project::DropFileBases* bases) {
  std::string value = text;
  project::DropFileBases parsed;
  size_t start = 0;
  for (int i = 0; i < project::kDropPathCount; i++) {
    size_t comma = value.find(',', start);
    bool lastOne = i + 1 == project::kDropPathCount;
    if (lastOne != (comma == std::string::npos)) return false;
    parsed[i] = value.substr(start, lastOne ? std::string::npos : comma - start);
    if (parsed[i].empty()) return false;
    parsed[i] = dropBase(parsed[i]);
    start = comma + 1;
  }
  *bases = parsed;
  return true;
}

// Parses a positive count.
bool parseCount(const char* text, int* value) {
  uint32_t number;
  if (!parseUnsigned(text, &number) || number < 1 || number > INT32_MAX) return false;
  *value = static_cast<int>(number);
  return true;
}

// Parses H,V.
bool parseSpacing(const char* text, project::JoinLayout* layout) {
  const char* comma = std::strchr(text, ',');
  if (comma == nullptr) return false;
  uint32_t h, v;
  std::string first(text, comma);
  if (!parseUnsigned(first.c_str(), &h) || !parseUnsigned(comma + 1, &v) || h > INT32_MAX || v > INT32_MAX)
    return false;
  layout->spacingH = static_cast<int>(h);
  layout->spacingV = static_cast<int>(v);
  return true;
}

// Reports frames missing from the output and the accepted damage; the exit status.
int reportJoin(const project::JoinReport& report, const transform::DriverLog& log,
               const std::vector<project::FrameEntry>& frames, const char* output, const OutputOptions& options) {
  switch (report.result) {
    case project::JoinResult::Done: break;
    case project::JoinResult::NoFrames: return usageError(kName, "no frames");
    case project::JoinResult::InvalidLayout:
      return failure(kName, "the layout gives an empty canvas or one larger than 65500 pixels");
    case project::JoinResult::NoTempFile:
      return failure(kName, "cannot write %s: %s", output, transform::outputErrorText(report.systemError).c_str());
  }
  for (const transform::DriverLogEntry& entry : log.messages) {
    if (entry.fatal || (entry.lostData && !options.write.acceptDamaged)) continue; // named with the missing frames
    note(kName, options.quiet, "%s: %s: %s", entry.lostData ? "warning" : "note", entry.file.c_str(),
         entry.text.c_str());
  }
  for (const std::string& text : log.notes) note(kName, options.quiet, "%s", text.c_str());
  for (const project::MissingFrame& m : report.missing)
    std::fprintf(stderr, "quiltkit-cli %s: frame %d (%s): %s\n", kName, m.frame + 1,
                 escapeControls(frames[m.frame].path).c_str(), escapeControls(m.reason).c_str());
  if (report.failedSteps == 0) return 0;
  if (log.warnings != 0 && !options.write.acceptDamaged)
    std::fprintf(stderr,
                 "quiltkit-cli %s: damaged input was left out; --accept-damaged places it with the damaged "
                 "blocks grey\n",
                 kName);
  if (report.framesPlaced == 0) return failure(kName, "no frame could be placed; %s holds no new canvas", output);
  return failure(kName, "%d step(s) failed; %s holds the %d frame(s) that could be placed", report.failedSteps, output,
                 report.framesPlaced);
}

constexpr Option kJoinOptionList[] = {
    {"--logo", 0, nullptr, "drop the logo into the bottom-left corner of the FRAME before"},
    {"--legend", 0, "N", "drop legend N (1 to 3) into the bottom-right corner of the FRAME before"},
    {"--columns", 0, "N", "columns of the grid"},
    {"--rows", 0, "N", "rows of the grid"},
    {"--spacing", 0, "H,V", "pixels between the cells, across and down"},
    {"--drop-bases", 0, "LOGO,L1,L2,L3", "the bases of the drop files' names"},
};

} // namespace

const OptionTable kJoinOptions = kJoinOptionList;

int runJoin(int argc, char** argv) {
  OutputOptions options;
  project::JoinLayout layout;
  project::DropFileBases dropBases = defaultDropBases();
  std::vector<std::string> args; // OUT, then the frames (with the extras of --logo and --legend)
  const CommandLine line = parseCommandLine(argc, argv, {kJoinOptions, kWriteOptions});
  if (!line.error.empty()) return usageError(kName, "%s", line.error.c_str());
  for (const Argument& argument : line.arguments) {
    const Take took = takeWriteOption(kName, argument, &options);
    if (took == Take::Error) return 2;
    if (took == Take::Done) continue;
    const char* value = argument.value;
    if (argument.option == nullptr) {
      args.emplace_back(value);
    } else if (argument.is("--columns") || argument.is("--rows")) {
      if (!parseCount(value, argument.is("--columns") ? &layout.columns : &layout.rows))
        return usageError(kName, "%s needs a count of at least 1, not '%s'", argument.name(), value);
    } else if (argument.is("--spacing")) {
      if (!parseSpacing(value, &layout)) return usageError(kName, "--spacing needs H,V in pixels, not '%s'", value);
    } else if (argument.is("--drop-bases")) {
      if (!parseDropBases(value, &dropBases))
        return usageError(kName, "--drop-bases needs LOGO,LEGEND1,LEGEND2,LEGEND3, not '%s'", value);
    } else { // --logo or --legend N
      if (args.size() < 2) return usageError(kName, "%s follows the FRAME it applies to", argument.name());
      std::string extra = "logo";
      if (argument.is("--legend")) {
        extra = kLegendKey + std::string(value);
        project::FrameEntry check;
        if (!parseExtras(extra, &check)) return usageError(kName, "--legend needs 1, 2 or 3, not '%s'", value);
      }
      std::string& frame = args.back();
      project::FrameEntry check;
      size_t colon = frame.rfind(kExtrasSeparator);
      bool hasExtras = colon != std::string::npos && parseExtras(frame.substr(colon + 1), &check);
      frame += (hasExtras ? "," : ":") + extra;
    }
  }
  if (args.size() < 2) return usageError(kName, "needs OUT and at least one FRAME");
  layout.comment = options.comment;

  std::vector<project::FrameEntry> frames;
  for (size_t i = 1; i < args.size(); i++) {
    project::FrameEntry frame;
    int status = 0;
    if (!parseFrame(args[i].c_str(), &frame, &status)) return status;
    frames.push_back(frame);
  }
  std::vector<std::string> inputs;
  for (const project::FrameEntry& frame : frames) inputs.push_back(frame.path);
  if (const DestinationCheck check = checkDestination(args[0], inputs, options.force); check.refusal != Refusal::None)
    return failure(kName, "%s", check.text.c_str());
  transform::CleanupOnSignals cleanup;
  transform::DriverLog log;
  options.write.log = &log;
  options.write.quiet = true; // the report below names the frames instead of intermediate files
  project::JoinReport report = project::joinFrames(frames, layout, args[0], dropBases, options.write);
  return reportJoin(report, log, frames, args[0].c_str(), options);
}

} // namespace cli
