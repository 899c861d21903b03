// The join loop of a project save: crop each frame into an intermediate
// file, drop its logo and legend into it, then make the canvas from it
// (first frame) or drop it into the canvas at its cell.
#include "project/join_layout.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "codec/common/types.h"
#include "transform/pending_output.h"

namespace project {

namespace {

constexpr const char* kTempPrefix = ".quiltkit-frame-"; // intermediate file name start
constexpr const char* kTempSuffix = ".jpg";

bool validLayout(const JoinLayout& layout, const JoinGeometry& g) {
  return layout.columns >= 1 && layout.rows >= 1 && g.cellWidth >= 1 && g.cellHeight >= 1 && g.canvasWidth >= 1 &&
         g.canvasHeight >= 1 && g.canvasWidth <= codec::kMaxDimension && g.canvasHeight <= codec::kMaxDimension;
}

} // namespace

JoinGeometry joinGeometry(const std::vector<JoinFrame>& frames, const JoinLayout& layout) {
  int64_t widest = 0, tallest = 0;
  for (const JoinFrame& f : frames) {
    widest = std::max<int64_t>(widest, f.width);
    tallest = std::max<int64_t>(tallest, f.height);
  }
  JoinGeometry g;
  g.cellWidth = widest + layout.spacingH;
  g.cellHeight = tallest + layout.spacingV;
  g.canvasWidth = layout.columns * g.cellWidth - layout.spacingH;
  g.canvasHeight = layout.rows * g.cellHeight - layout.spacingV;
  return g;
}

JoinReport joinFrames(const std::vector<JoinFrame>& frames, const JoinLayout& layout, const std::string& outputPath,
                      int codingMethod, int copyMode, const DropFileBases& dropFiles,
                      const transform::DriverOptions& options) {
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
  std::string directory = transform::directoryOf(outputPath);
  auto step = [&report](int result) {
    if (result == 0) report.failedSteps++;
  };

  size_t count = frames.size();
  for (size_t i = 0; i < count; i++) {
    const JoinFrame& f = frames[i];
    // A fresh intermediate file for every frame, so that a failing crop
    // never leaves the previous frame behind to be placed again.
    std::string temp = transform::createUniqueFile(directory, kTempPrefix, kTempSuffix);
    if (temp.empty()) {
      report.result = JoinResult::NoTempFile;
      return report;
    }
    const char* t = temp.c_str();
    step(transform::cropJpegFile(f.path.c_str(), t, static_cast<uint32_t>(f.x), static_cast<uint32_t>(f.y),
                                 static_cast<uint32_t>(f.width), static_cast<uint32_t>(f.height), "", codingMethod,
                                 copyMode, options));
    if (f.dropLogo) {
      std::string logo = dropFilePath(dropFiles[0], f.blockWidth, f.blockHeight);
      step(transform::dropJpegFile(t, logo.c_str(), t, transform::FromStart, 0, transform::FromEnd, 0, "",
                                   codingMethod, copyMode, options));
    }
    if (f.legend >= 1 && f.legend <= kLegendCount) {
      std::string legend = dropFilePath(dropFiles[f.legend], f.blockWidth, f.blockHeight);
      step(transform::dropJpegFile(t, legend.c_str(), t, transform::FromEnd, 0, transform::FromEnd, 0, "",
                                   codingMethod, copyMode, options));
    }
    bool last = i + 1 == count;
    const char* comment = last ? layout.comment.c_str() : "";
    if (i == 0) {
      step(transform::cropJpegFile(t, output, 0, 0, static_cast<uint32_t>(g.canvasWidth),
                                   static_cast<uint32_t>(g.canvasHeight), comment, codingMethod, copyMode, options));
    } else {
      int64_t x = static_cast<int64_t>(i) % layout.columns * g.cellWidth;
      int64_t y = static_cast<int64_t>(i) / layout.columns * g.cellHeight;
      if (x > UINT32_MAX || y > UINT32_MAX) {
        step(0); // a cell that far beyond the canvas cannot even be asked for
      } else {
        step(transform::dropJpegFile(output, t, output, transform::FromStart, static_cast<uint32_t>(x),
                                     transform::FromStart, static_cast<uint32_t>(y), comment, codingMethod,
                                     copyMode, options));
      }
    }
    unlink(t);
  }
  return report;
}

} // namespace project
