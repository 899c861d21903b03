// SPDX-License-Identifier: MIT
// The join loop of a project save: cut each frame (crop, logo, legend) into
// an intermediate file, then make the canvas from it
// (first frame) or drop it into the canvas at its cell.
#include "project/join_layout.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "codec/common/messages.h"
#include "codec/common/types.h"
#include "project/redaction_regions.h"
#include "project/save_frame.h"
#include "transform/driver_support.h"
#include "transform/image_header.h"
#include "transform/pending_output.h"

namespace project {

namespace {

constexpr const char* kTempPrefix = ".quiltkit-frame-";    // intermediate file name start: a frame
constexpr const char* kCanvasPrefix = ".quiltkit-canvas-"; // the canvas the frames are placed into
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
                          const std::string& canvasFile, const JoinGeometry& g) {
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
    std::string file = entry->file == temp || entry->file == canvasFile ? "the intermediate file" : entry->file;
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
  const std::string& canvas;              // the canvas it is placed into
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

  // Runs one driver call; `placed` receives where its region went.
  bool run(Step step, const StepCall& call, transform::DriverLog* placed = nullptr) {
    transform::DriverLog log;
    transform::WriteOptions stepOptions = options;
    stepOptions.log = &log;
    stepOptions.quiet = options.log != nullptr && options.quiet;
    stepOptions.acceptDamaged = options.acceptDamaged || (acceptDamaged && step != Step::Place);
    stepOptions.uprightTag = true;                            // frames are placed as they are shown
    stepOptions.thumbnail = transform::ThumbnailPolicy::Keep; // the grid's thumbnail is made once, at the end
    bool ok = call(stepOptions) != 0;
    if (options.log != nullptr) {
      options.log->messages.insert(options.log->messages.end(), log.messages.begin(), log.messages.end());
      options.log->warnings += log.warnings;
      for (const std::string& text : log.notes) {
        const bool restated = step == Step::Place &&
                              std::find(log.regionNotes.begin(), log.regionNotes.end(), text) != log.regionNotes.end();
        if (!restated) options.log->notes.push_back(stepName(step) + ": " + text); // the join says it its own way
      }
    }
    if (placed != nullptr) *placed = log;
    if (ok) return true;
    fail(failureReason(step, legend, log, temp, canvas, g), partOf(step));
    return false;
  }

  // Records what a frame lost on its way to the canvas, in the report and as a note.
  void cut(const std::string& path, const std::string& what) {
    report.cut.push_back({frame, what});
    if (options.log != nullptr) options.log->notes.push_back(stepName(Step::Crop) + " (" + path + "): " + what);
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
  // Those of its redactions that reach into the frame as it is now (a turn in the list may have moved its edges).
  FrameCut cut{.source = f.path, .frame = f.frame, .redactions = redactionsInFrame(f.redactions, f.frame)};
  for (DropFileNeed& need : dropFilesOf(f, dropFiles))
    (need.part == FramePart::Logo ? cut.logo : cut.legend) = std::move(need.path);
  return cut;
}

// "11 rows at the bottom", "3 columns at the right and 5 rows at the bottom".
std::string lostEdges(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
  std::string text;
  auto add = [&text](uint32_t count, const char* noun, const char* edge) {
    if (count == 0) return;
    text +=
        (text.empty() ? "" : ", ") + std::to_string(count) + " " + noun + (count == 1 ? "" : "s") + " at the " + edge;
  };
  add(left, "column", "left");
  add(top, "row", "top");
  add(right, "column", "right");
  add(bottom, "row", "bottom");
  return text;
}

std::string sizeText(uint32_t width, uint32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// Cuts the frame's intermediate file to whole blocks of `unitX` x `unitY`
// pixels (the canvas's grid; 0: the file's own), so that the padding of its last blocks, which
// holds pixels from beyond its rectangle, never shows on the canvas. Gives
// what was cut, empty when nothing was; false when the step failed.
bool wholeBlocks(StepRunner& step, const std::string& temp, uint32_t unitX, uint32_t unitY, std::string* what) {
  transform::ImageHeader header{};
  if (transform::readImageHeader(temp.c_str(), &header) == 0) return false;
  if (unitX == 0 || unitY == 0) {
    unitX = header.iMCUWidth;
    unitY = header.iMCUHeight;
  }
  const uint32_t width = header.width / unitX * unitX, height = header.height / unitY * unitY;
  if ((width == header.width && height == header.height) || width == 0 || height == 0) return true;
  *what = sizeText(header.width, header.height) + " placed as " + sizeText(width, height) + " on the " +
          std::to_string(unitX) + "x" + std::to_string(unitY) +
          " block grid: " + lostEdges(0, 0, header.width - width, header.height - height) + " cut";
  const char* t = temp.c_str();
  return step.run(Step::Crop, [&](const transform::WriteOptions& o) {
    transform::WriteOptions same = o;
    same.coding = transform::CodingMethod::Same;
    return transform::cropJpegFile(t, t, {0, 0, int(width), int(height)}, "", same);
  });
}

// What a drop into the canvas lost at the left and top, where its cell is
// off the canvas's grid, and at the right and bottom beyond that.
std::string dropLoss(const transform::DriverLog& log) {
  const transform::FrameRect& a = log.asked;
  const transform::FrameRect& p = log.placed;
  if (!log.aligned || p.width == 0 || p.height == 0 || p == a) return {};
  const int left = p.x - a.x, top = p.y - a.y;
  const int right = a.x + a.width - std::min(a.x + a.width, p.x + p.width);
  const int bottom = a.y + a.height - std::min(a.y + a.height, p.y + p.height);
  if (left + top + right + bottom == 0) return {};
  return sizeText(a.width, a.height) + " at " + std::to_string(a.x) + "," + std::to_string(a.y) + " placed as " +
         transform::regionText(p) + " on the canvas's " + std::to_string(log.gridWidth) + "x" +
         std::to_string(log.gridHeight) + " block grid: " + lostEdges(left, top, right, bottom) + " cut";
}

// The first frame's Exif thumbnail, made anew to show the grid; a failure is a note.
void refreshThumbnail(const char* output, const transform::WriteOptions& options) {
  transform::DriverLog log;
  transform::WriteOptions o = options;
  o.log = &log;
  o.quiet = options.log != nullptr && options.quiet;
  const bool done = transform::refreshThumbnailFile(output, o) != 0;
  if (options.log == nullptr) return;
  options.log->notes.insert(options.log->notes.end(), log.notes.begin(), log.notes.end());
  if (!done) {
    const std::string why = log.messages.empty() ? "" : ": " + log.messages.back().text;
    options.log->notes.push_back("the grid's Exif thumbnail could not be made anew and shows the first frame" + why);
  }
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
  // Every frame is read and placed into a canvas of its own before the
  // output is written, once, at the end: so an output that is also a frame
  // is read whole first, and an interrupted join leaves the output as it was.
  const std::string directory =
      transform::isStreamDestination(output) ? transform::temporaryFolder() : transform::directoryOf(outputPath);
  transform::TemporaryFile canvasFile;
  if (!canvasFile.create(directory, kCanvasPrefix, kTempSuffix)) {
    report.systemError = errno;
    report.result = JoinResult::NoTempFile;
    return report;
  }
  const char* canvas = canvasFile.path().c_str();
  const int count = static_cast<int>(frames.size());
  uint32_t canvasUnitX = 0, canvasUnitY = 0; // the canvas's block grid, once it is made
  // Asked to stop (the options' stop request): nothing is written, the canvas is removed.
  const auto stopped = [&options, &report] {
    if (options.stop == nullptr || !options.stop->load()) return false;
    report.cancelled = true;
    report.framesPlaced = 0;
    return true;
  };
  for (int i = 0; i < count; i++) {
    if (stopped()) return report;
    const FrameEntry& f = frames[i];
    // A fresh intermediate file for every frame, so that a failing crop
    // never leaves the previous frame behind to be placed again.
    transform::TemporaryFile intermediate;
    if (!intermediate.create(directory, kTempPrefix, kTempSuffix)) {
      report.systemError = errno;
      report.result = JoinResult::NoTempFile;
      return report;
    }
    const std::string& temp = intermediate.path();
    const char* t = temp.c_str();
    StepRunner step{report, options, i, temp, canvasFile.path(), g};
    step.acceptDamaged = f.acceptDamaged;
    const FrameCut cut = frameCut(f, dropFiles);
    step.legend = cut.legend.empty() ? 0 : f.dropLegend;
    const std::string changed = changedSource(f);
    std::string lost;
    if (!changed.empty())
      step.fail(changed); // nothing is cut from another image than the one added: its cell stays grey
    else if (cutFrame(cut, temp, [&step](CutStep s, const StepCall& call) { return step.run(cutStep(s), call); }))
      wholeBlocks(step, temp, i == 0 ? 0 : canvasUnitX, i == 0 ? 0 : canvasUnitY, &lost);
    bool last = i + 1 == count;
    const char* comment = last ? layout.comment.c_str() : "";
    int64_t x = static_cast<int64_t>(i) % layout.columns * g.cellWidth;
    int64_t y = static_cast<int64_t>(i) / layout.columns * g.cellHeight;
    transform::DriverLog placing;
    bool placed = step.run(
        Step::Place,
        [&](const transform::WriteOptions& o) {
          if (i == 0) // the canvas is valid: at most codec::kMaxDimension each way
            return transform::cropJpegFile(t, canvas, {0, 0, int(g.canvasWidth), int(g.canvasHeight)}, comment, o);
          if (x > UINT32_MAX || y > UINT32_MAX) return 0; // a cell that far beyond the canvas cannot even be asked for
          return transform::dropJpegFile(canvas, t, canvas, transform::FromStart, static_cast<uint32_t>(x),
                                         transform::FromStart, static_cast<uint32_t>(y), comment, o);
        },
        &placing);
    if (placed) {
      report.framesPlaced++;
      if (i == 0) {
        canvasUnitX = placing.gridWidth;
        canvasUnitY = placing.gridHeight;
      }
      const std::string dropped = dropLoss(placing);
      if (!dropped.empty()) lost += (lost.empty() ? "" : "; then ") + dropped;
      if (!lost.empty()) step.cut(f.path, lost);
    }
    intermediate.remove();
    if (progress && !progress(i + 1, count)) {
      report.cancelled = i + 1 < count;
      break;
    }
  }
  if (report.framesPlaced == 0) return report; // no canvas: the output stays as it was
  refreshThumbnail(canvas, options);
  if (stopped()) return report;
  if (!transform::replaceFile(canvasFile.path(), output)) {
    report.systemError = errno;
    report.result = JoinResult::NoTempFile;
    report.framesPlaced = 0;
  }
  canvasFile.release(); // taken away by replaceFile, whether it succeeded or not
  return report;
}

} // namespace project
