// SPDX-License-Identifier: MIT
// Photo-like pictures made by ffmpeg.
#include "padded_photo.h"

#include "cli_runner.h"

namespace testsupport {

bool makePaddedPhoto(const std::string& path, const PaddedPhoto& photo) {
  const std::string source = "mandelbrot=size=" + std::to_string(photo.width) + "x" + std::to_string(photo.height);
  const std::string pad = "pad=" + std::to_string(photo.paddedWidth) + ":" + std::to_string(photo.paddedHeight) + ":" +
                          std::to_string(photo.x) + ":" + std::to_string(photo.y) + ":color=" + photo.colour;
  const CliResult made =
      runProgram("ffmpeg", {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source,
                            "-frames:v", "1", "-vf", pad, "-pix_fmt", photo.pixFmt, "-q:v", "2", path});
  return made.exitCode == 0;
}

bool makeGrainyPhoto(const std::string& path, int width, int height) {
  const std::string source = "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height);
  const CliResult made = runProgram(
      "ffmpeg", {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", "1",
                 "-vf", "noise=alls=12:allf=u", "-pix_fmt", "yuvj420p", "-q:v", "3", path});
  return made.exitCode == 0;
}

} // namespace testsupport
