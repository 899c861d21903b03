// SPDX-License-Identifier: MIT
// The save recipe of a frame: crop, logo, legend, then replace.
#include "project/save_frame.h"

#include <cerrno>

#include "transform/driver_support.h"
#include "transform/drivers.h"
#include "transform/pending_output.h"

namespace project {

namespace {

// The temporary file is created in the destination's directory, so replaceFile only has to swap
// two files in one folder.
constexpr const char* kTempPrefix = ".quiltkit-save-"; // the frame being saved, beside the destination
constexpr const char* kTempSuffix = ".jpg";

} // namespace

// Each step goes through `run`, which gives it the write options and turns its driver call into
// success or failure; a failed crop stops at once and no drop runs.
bool cutFrame(const FrameCut& cut, const std::string& output, const CutStepRunner& run) {
  const char* out = output.c_str();
  if (!run(CutStep::Crop, [&](const transform::WriteOptions& o) {
        // A plain crop is enough when nothing has to be turned or greyed out; otherwise the cut is
        // transformed and cropped in one call.
        if (cut.frame.orientation == transform::TransformNone && cut.redactions.empty())
          return transform::cropJpegFile(cut.source.c_str(), out, cut.frame.region, "", o);
        transform::TransformSpec spec{.kind = cut.frame.orientation, .crop = true, .region = cut.frame.region};
        spec.redaction.regions = cut.redactions; // flat grey: nothing of what they hide is left to undo
        return transform::transformJpegFile(cut.source.c_str(), out, spec, "", o);
      }))
    return false;
  // A drop that fails leaves the output as the step before wrote it: the legend still goes in.
  const bool logo = cut.logo.empty() || run(CutStep::Logo, [&](const transform::WriteOptions& o) {
                      // Source and output are the same file, so each drop rewrites the cut in
                      // place.
                      return transform::dropJpegFile(out, cut.logo.c_str(), out, transform::FromStart, 0,
                                                     transform::FromEnd, 0, "", o);
                    });
  const bool legend = cut.legend.empty() || run(CutStep::Legend, [&](const transform::WriteOptions& o) {
                        return transform::dropJpegFile(out, cut.legend.c_str(), out, transform::FromEnd, 0,
                                                       transform::FromEnd, 0, "", o);
                      });
  // False when a drop failed, even though the file still holds the crop and any drop that worked.
  return logo && legend;
}

bool saveFrame(const FrameCut& cut, const std::string& destination, const transform::WriteOptions& options,
               std::string* reason) {
  transform::DriverLog log;
  transform::WriteOptions stepOptions = options;
  // When the caller gives no log, a local one quietly collects the messages, only so that a
  // failure can be explained.
  if (stepOptions.log == nullptr) {
    stepOptions.log = &log;
    stepOptions.quiet = true;
  }
  const auto fail = [&](const std::string& why) {
    if (reason != nullptr) *reason = why;
    return false;
  };
  transform::TemporaryFile temp;
  if (!temp.create(transform::directoryOf(destination), kTempPrefix, kTempSuffix))
    return fail("cannot write " + destination + ": " + transform::outputErrorText(errno));
  const bool written =
      cutFrame(cut, temp.path(), [&stepOptions](CutStep, const StepCall& call) { return call(stepOptions) != 0; });
  if (!written) {
    // The first fatal or data-losing message gives the reason; the temporary file's name is shown
    // as the destination's, since that is the name the user chose.
    for (const transform::DriverLogEntry& entry : stepOptions.log->messages) {
      if (!entry.fatal && !entry.lostData) continue;
      const std::string file = entry.file == temp.path() ? destination : entry.file;
      return fail((transform::isWriteFailure(entry.code) ? "cannot write " : "") + file + ": " + entry.text);
    }
    // Any failed step, a drop included, leaves the destination untouched.
    return fail("the frame could not be written");
  }
  const bool replaced = transform::replaceFile(temp.path(), destination.c_str());
  // errno is read straight after the replace, before anything else can change it.
  const int error = errno;
  temp.release(); // replaceFile took it away
  return replaced || fail("cannot write " + destination + ": " + transform::outputErrorText(error));
}

} // namespace project
