// SPDX-License-Identifier: MIT
// Photo-like pictures made by ffmpeg.
#include "padded_photo.h"

#include "cli_runner.h"
#include "test_files.h"

namespace testsupport {

bool makePaddedPhoto(const std::string& path, const PaddedPhoto& photo) {
  const std::string size = std::to_string(photo.width) + "x" + std::to_string(photo.height);
  // Without a photo, the lavfi mandelbrot source renders the picture at exactly width x height.
  std::vector<std::string> input{"-f", "lavfi", "-i", "mandelbrot=size=" + size};
  std::string filters;
  if (!photo.photo.empty()) {
    // A fixture becomes the input, and a crop at 0:0 keeps its top-left width x height; the
    // trailing comma chains the pad filter after the crop.
    input = {"-i", fixturePath(photo.photo)};
    filters = "crop=" + std::to_string(photo.width) + ":" + std::to_string(photo.height) + ":0:0,";
  }
  // pad enlarges the frame to paddedWidth x paddedHeight, puts the picture's corner at x, y and
  // fills the rest with `colour`.
  filters += "pad=" + std::to_string(photo.paddedWidth) + ":" + std::to_string(photo.paddedHeight) + ":" +
             std::to_string(photo.x) + ":" + std::to_string(photo.y) + ":color=" + photo.colour;
  // Noise comes last in the filter chain, so it also covers the border.
  if (photo.noise > 0) filters += ",noise=alls=" + std::to_string(photo.noise) + ":allf=u";
  std::vector<std::string> args{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
  args.insert(args.end(), input.begin(), input.end());
  // One frame is written in the chosen pixel format at quality scale 2, and the output format
  // follows from `path`.
  for (const std::string& a : {std::string("-frames:v"), std::string("1"), std::string("-vf"), filters,
                               std::string("-pix_fmt"), photo.pixFmt, std::string("-q:v"), std::string("2"), path})
    args.push_back(a);
  // Success means only that ffmpeg exited with status 0; the written file is not inspected.
  return runProgram("ffmpeg", args).exitCode == 0;
}

bool makeGrainyPhoto(const std::string& path, int width, int height) {
  const std::string source = "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height);
  // The test pattern gets uniform noise of strength 12 and is encoded as full-range 4:2:0 at
  // quality scale 3.
  const CliResult made = runProgram(
      "ffmpeg", {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", "1",
                 "-vf", "noise=alls=12:allf=u", "-pix_fmt", "yuvj420p", "-q:v", "3", path});
  return made.exitCode == 0;
}

} // namespace testsupport
