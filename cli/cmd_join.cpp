// quiltkit-cli join OUT FRAME...: frames joined into a grid on a grey canvas.
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "project/join_layout.h"
#include "transform/image_header.h"

namespace cli {

namespace {

constexpr const char* kName = "join";

// Parses FILE or FILE@WxH+X+Y; a bare FILE is the whole image.
bool parseFrame(const char* text, project::JoinFrame* frame, int* status) {
  const char* at = std::strrchr(text, '@');
  Geometry g;
  if (at != nullptr && parseGeometry(at + 1, &g)) {
    frame->path.assign(text, at);
  } else {
    frame->path = text;
    transform::ImageHeader header;
    if (!transform::readImageHeader(text, &header)) {
      *status = 1;
      return false;
    }
    g.width = header.width;
    g.height = header.height;
    frame->blockWidth = static_cast<int>(header.iMCUWidth);
    frame->blockHeight = static_cast<int>(header.iMCUHeight);
  }
  frame->x = static_cast<int>(g.x);
  frame->y = static_cast<int>(g.y);
  frame->width = static_cast<int>(g.width);
  frame->height = static_cast<int>(g.height);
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

} // namespace

int runJoin(int argc, char** argv) {
  WriteOptions options;
  project::JoinLayout layout;
  std::vector<const char*> args;
  for (int i = 0; i < argc;) {
    Take took = takeWriteOption(kName, argc, argv, &i, &options);
    if (took == Take::Error) return 2;
    if (took == Take::Done) continue;
    const char* arg = argv[i];
    if (std::strcmp(arg, "--columns") == 0 || std::strcmp(arg, "--rows") == 0) {
      const char* value = optionValue(kName, argc, argv, &i);
      if (value == nullptr) return 2;
      if (!parseCount(value, arg[2] == 'c' ? &layout.columns : &layout.rows))
        return usageError(kName, "%s needs a count of at least 1, not '%s'", arg, value);
    } else if (std::strcmp(arg, "--spacing") == 0) {
      const char* value = optionValue(kName, argc, argv, &i);
      if (value == nullptr) return 2;
      if (!parseSpacing(value, &layout)) return usageError(kName, "--spacing needs H,V in pixels, not '%s'", value);
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return usageError(kName, "unknown option %s", arg);
    } else {
      args.push_back(arg);
    }
    i++;
  }
  if (args.size() < 2) return usageError(kName, "needs OUT and at least one FRAME");
  layout.comment = options.comment;

  std::vector<project::JoinFrame> frames;
  for (size_t i = 1; i < args.size(); i++) {
    project::JoinFrame frame;
    int status = 0;
    if (!parseFrame(args[i], &frame, &status)) return status;
    frames.push_back(frame);
  }
  project::JoinReport report =
      project::joinFrames(frames, layout, args[0], options.coding, options.copy, {}, options.driver);
  switch (report.result) {
    case project::JoinResult::Done:
      break;
    case project::JoinResult::NoFrames:
      return usageError(kName, "no frames");
    case project::JoinResult::InvalidLayout:
      return failure(kName, "the layout gives an empty canvas or one larger than 65500 pixels");
    case project::JoinResult::NoTempFile:
      return failure(kName, "cannot create an intermediate file beside %s", args[0]);
  }
  if (report.failedSteps > 0)
    return failure(kName, "%d step(s) failed; %s holds the frames that could be placed", report.failedSteps,
                   args[0]);
  return 0;
}

} // namespace cli
