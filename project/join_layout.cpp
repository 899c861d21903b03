// SPDX-License-Identifier: MIT
// The join loop of a project save: cut each frame (crop, logo, legend) into
// an intermediate file, then make the canvas from it
// (first frame) or drop it into the canvas at its cell.
#include "project/join_layout.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "codec/common/messages.h"
#include "codec/common/types.h"
#include "project/save_frame.h"
#include "transform/driver_support.h"
#include "transform/pending_output.h"

namespace project {

namespace {

constexpr const char* kTempPrefix = ".quiltkit-frame-"; // intermediate file name start
constexpr const char* kTempSuffix = ".jpg";

bool validLayout(const JoinLayout& layout, const JoinGeometry& g) {
  return layout.columns >= 1 && layout.rows >= 1 && g.cellWidth >= 1 && g.cellHeight >= 1 && g.canvasWidth >= 1 &&
         g.canvasHeight >= 1 && g.canvasWidth <= codec::kMaxDimension && g.canvasHeight <= codec::kMaxDimension;
}

// The steps of one frame: those of its cut, then placing it.
enum class Step { Crop, Logo, Legend, Place };

Step cutStep(CutStep step) {
  switch (step) {
    case CutStep::Logo: return Step::Logo;
    case CutStep::Legend: return Step::Legend;
    default: return Step::Crop;
  }
}

// What a user is told about a frame whose step failed, from the step's messages.
std::string failureReason(Step step, int legend, const transform::DriverLog& log, const std::string& temp,
                          const JoinGeometry& g) {
  const transform::DriverLogEntry* entry = nullptr;
  for (const transform::DriverLogEntry& e : log.messages) {
    if (e.fatal) {
      entry = &e;
      break;
    }
    if (entry == nullptr && e.lostData) entry = &e; // a warning about damaged data, unless a fatal error follows
  }
  std::string canvas = std::to_string(g.canvasWidth) + "x" + std::to_string(g.canvasHeight);
  if (step == Step::Place && (entry == nullptr || entry->code == codec::kBadCropSpec))
    return "its cell lies outside the " + canvas + " canvas";
  if (step == Step::Place && entry->code == codec::kBadDropSampling)
    return "its sampling differs from the first frame's";
  std::string what = "it could not be written";
  if (entry != nullptr) {
    bool writing = transform::isWriteFailure(entry->code);
    std::string file = entry->file == temp ? "the intermediate file" : entry->file;
    what = (writing ? "cannot write " : "cannot read ") + file + ": " + entry->text;
  }
  if (step == Step::Logo) return "its logo was not added: " + what;
  if (step == Step::Legend) return "its legend " + std::to_string(legend) + " was not added: " + what;
  return what;
}

FramePart partOf(Step step) {
  switch (step) {
    case Step::Logo: return FramePart::Logo;
    case Step::Legend: return FramePart::Legend;
    default: return FramePart::Frame;
  }
}

// Runs the driver calls of one frame with a log each, counts failed steps
// and keeps the reason of each part's failure: the frame's first one, or
// its logo's and its legend's while the frame itself is placed.
struct StepRunner {
  JoinReport& report;                     // where failures go
  const transform::WriteOptions& options; // the caller's choices and log
  int frame;                              // index of the frame
  const std::string& temp;                // its intermediate file
  const JoinGeometry& g;                  // canvas size, for reasons
  int legend = 0;                         // legend number of the legend step
  bool frameMissing = false;              // the frame itself failed: nothing else of it is told
  bool acceptDamaged = false;             // the frame's file is known damaged and was accepted as it is

  // "frame 3", "frame 3 logo", "frame 3 legend 2" (frames counted from 1).
  std::string stepName(Step step) const {
    std::string name = "frame " + std::to_string(frame + 1);
    if (step == Step::Logo) return name + " logo";
    if (step == Step::Legend) return name + " legend " + std::to_string(legend);
    return name;
  }

  bool run(Step step, const StepCall& call) {
    transform::DriverLog log;
    transform::WriteOptions stepOptions = options;
    stepOptions.log = &log;
    stepOptions.quiet = options.log != nullptr && options.quiet;
    stepOptions.acceptDamaged = options.acceptDamaged || (acceptDamaged && step != Step::Place);
    bool ok = call(stepOptions) != 0;
    if (options.log != nullptr) {
      options.log->messages.insert(options.log->messages.end(), log.messages.begin(), log.messages.end());
      options.log->warnings += log.warnings;
      for (const std::string& text : log.notes) options.log->notes.push_back(stepName(step) + ": " + text);
    }
    if (ok) return true;
    fail(failureReason(step, legend, log, temp, g), partOf(step));
    return false;
  }

  // Counts a failed step and names what it leaves out; a missing frame
  // takes the place of its logo's and legend's failures.
  void fail(const std::string& reason, FramePart part = FramePart::Frame) {
    report.failedSteps++;
    if (frameMissing) return;
    if (part == FramePart::Frame) {
      std::erase_if(report.missing, [this](const MissingFrame& m) { return m.frame == frame; });
      frameMissing = true;
    }
    report.missing.push_back({frame, reason, part});
  }
};

// Why a frame's source is not the file it was added from, or empty when it
// is (or when its identity was not taken).
std::string changedSource(const FrameEntry& f) {
  if (!f.identity.known) return {};
  int error = 0;
  switch (checkFileIdentity(f.path, f.identity, &error)) {
    case FileState::Same: return {};
    case FileState::Changed: return "its file has changed on disk since the frame was added";
    case FileState::Unreadable: return "cannot read " + f.path + ": " + std::strerror(error);
  }
  return {};
}

// The cut of a frame: its record, and the drop files named by its block grid as cut.
FrameCut frameCut(const FrameEntry& f, const DropFileBases& dropFiles) {
  FrameCut cut{.source = f.path, .frame = f.frame};
  for (DropFileNeed& need : dropFilesOf(f, dropFiles))
    (need.part == FramePart::Logo ? cut.logo : cut.legend) = std::move(need.path);
  return cut;
}

} // namespace

std::vector<DropFileNeed> dropFilesOf(const FrameEntry& f, const DropFileBases& dropFiles) {
  std::vector<DropFileNeed> needs;
  const int blockWidth = f.frame.gridAcross().block, blockHeight = f.frame.gridDown().block;
  if (f.dropLogo) needs.push_back({FramePart::Logo, 0, dropFilePath(dropFiles[0], blockWidth, blockHeight)});
  if (f.dropLegend >= 1 && f.dropLegend <= kLegendCount)
    needs.push_back(
        {FramePart::Legend, f.dropLegend, dropFilePath(dropFiles[size_t(f.dropLegend)], blockWidth, blockHeight)});
  return needs;
}

std::string missingPartsText(const std::vector<FrameEntry>& frames, const std::vector<MissingFrame>& missing) {
  // One heading and its lines for each kind: the whole frame, or its logo or legend.
  struct Section {
    bool wholeFrame;  // lists the frames missing from the image
    const char* one;  // heading for one frame
    const char* many; // heading for more, after their count
  };
  constexpr Section kSections[] = {
      {true, "One frame is missing from the project image:", " frames are missing from the project image:"},
      {false, "One frame was placed without its logo or legend:", " frames were placed without their logo or legend:"},
  };
  std::string text;
  for (const Section& section : kSections) {
    std::string lines;
    int count = 0;
    for (const MissingFrame& m : missing) {
      if ((m.part == FramePart::Frame) != section.wholeFrame) continue;
      ++count;
      const std::string title = m.frame >= 0 && size_t(m.frame) < frames.size() ? frames[size_t(m.frame)].title : "";
      lines += "\n" + std::to_string(m.frame + 1) + " " + title + ": " + m.reason;
    }
    if (count == 0) continue;
    if (!text.empty()) text += "\n\n";
    text += (count == 1 ? std::string(section.one) : std::to_string(count) + section.many) + lines;
  }
  return text;
}

std::string missingDropFilesQuestion(const std::vector<DropFileNeed>& missing) {
  std::string text;
  for (const DropFileNeed& need : missing) {
    const std::string what = need.part == FramePart::Logo ? "logo" : "legend " + std::to_string(need.legend);
    text += "The " + what + " file " + need.path + " does not exist: the frame would be saved without its " +
            (need.part == FramePart::Logo ? "logo" : "legend") + ".\n";
  }
  return text + "\nAdd the frame all the same?";
}

GridSize proposedGrid(int frameCount, const JoinLayout& last) {
  const int count = std::max(1, frameCount);
  const bool holds = int64_t(last.columns) * last.rows >= count;
  const bool noEmptyLine = last.columns <= count && int64_t(last.rows - 1) * last.columns < count;
  if (last.chosen && last.columns >= 1 && last.rows >= 1 && holds && noEmptyLine) return {last.columns, last.rows};
  int columns = 1;
  while (columns * columns < count) ++columns;
  return {columns, (count + columns - 1) / columns};
}

JoinGeometry joinGeometry(const std::vector<FrameEntry>& frames, const JoinLayout& layout) {
  int64_t widest = 0, tallest = 0;
  for (const FrameEntry& f : frames) {
    widest = std::max<int64_t>(widest, f.frame.region.width);
    tallest = std::max<int64_t>(tallest, f.frame.region.height);
  }
  JoinGeometry g;
  g.cellWidth = widest + layout.spacingH;
  g.cellHeight = tallest + layout.spacingV;
  g.canvasWidth = layout.columns * g.cellWidth - layout.spacingH;
  g.canvasHeight = layout.rows * g.cellHeight - layout.spacingV;
  return g;
}

JoinReport joinFrames(const std::vector<FrameEntry>& frames, const JoinLayout& layout, const std::string& outputPath,
                      const DropFileBases& dropFiles, const transform::WriteOptions& options,
                      const JoinProgress& progress) {
  JoinReport report;
  if (frames.empty()) {
    report.result = JoinResult::NoFrames;
    return report;
  }
  JoinGeometry g = joinGeometry(frames, layout);
  if (!validLayout(layout, g)) {
    report.result = JoinResult::InvalidLayout;
    return report;
  }
  const char* output = outputPath.c_str();
  report.systemError = transform::destinationProblem(output); // known before any frame is cut
  if (report.systemError != 0) {
    report.result = JoinResult::NoTempFile;
    return report;
  }
  std::string directory = transform::directoryOf(outputPath);
  const int count = static_cast<int>(frames.size());
  for (int i = 0; i < count; i++) {
    const FrameEntry& f = frames[i];
    // A fresh intermediate file for every frame, so that a failing crop
    // never leaves the previous frame behind to be placed again.
    std::string temp = transform::createUniqueFile(directory, kTempPrefix, kTempSuffix);
    if (temp.empty()) {
      report.systemError = errno;
      report.result = JoinResult::NoTempFile;
      return report;
    }
    const char* t = temp.c_str();
    StepRunner step{report, options, i, temp, g};
    step.acceptDamaged = f.acceptDamaged;
    const FrameCut cut = frameCut(f, dropFiles);
    step.legend = cut.legend.empty() ? 0 : f.dropLegend;
    const std::string changed = changedSource(f);
    if (!changed.empty())
      step.fail(changed); // nothing is cut from another image than the one added: its cell stays grey
    else
      cutFrame(cut, temp, [&step](CutStep s, const StepCall& call) { return step.run(cutStep(s), call); });
    bool last = i + 1 == count;
    const char* comment = last ? layout.comment.c_str() : "";
    int64_t x = static_cast<int64_t>(i) % layout.columns * g.cellWidth;
    int64_t y = static_cast<int64_t>(i) / layout.columns * g.cellHeight;
    bool placed = step.run(Step::Place, [&](const transform::WriteOptions& o) {
      if (i == 0) // the canvas is valid: at most codec::kMaxDimension each way
        return transform::cropJpegFile(t, output, {0, 0, int(g.canvasWidth), int(g.canvasHeight)}, comment, o);
      if (x > UINT32_MAX || y > UINT32_MAX) return 0; // a cell that far beyond the canvas cannot even be asked for
      return transform::dropJpegFile(output, t, output, transform::FromStart, static_cast<uint32_t>(x),
                                     transform::FromStart, static_cast<uint32_t>(y), comment, o);
    });
    if (placed) report.framesPlaced++;
    unlink(t);
    if (progress && !progress(i + 1, count)) {
      report.cancelled = i + 1 < count;
      break;
    }
  }
  return report;
}

} // namespace project
