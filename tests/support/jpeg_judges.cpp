// SPDX-License-Identifier: MIT
// Running the outside judges.
#include "jpeg_judges.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <stb/stb_image.h>

#include "test_files.h"

namespace testsupport {

// Only the exit status counts, since all of ffmpeg's output is discarded; std::system returns 0
// when the command ran and exited successfully.
bool haveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

// Reads ffmpeg's stdout through a pipe in 64 KiB chunks until EOF. With no -pix_fmt, the raw frame
// keeps whatever format ffmpeg decoded to.
std::vector<uint8_t> ffmpegRawPlanes(const std::string& path, const std::string& pixFmt) {
  const std::string format = pixFmt.empty() ? "" : " -pix_fmt " + pixFmt;
  // -noautorotate: the stored samples, not turned as an Exif orientation tag says.
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -noautorotate -i '" + path +
                              "' -f rawvideo" + format + " - 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) data.insert(data.end(), buffer, buffer + got);
  // A nonzero exit status throws away whatever bytes were already read, so a decode that fails
  // partway gives empty rather than partial planes.
  if (pclose(pipe) != 0) return {};
  return data;
}

// Leaving out -noautorotate lets ffmpeg apply the Exif orientation. The first frame is then
// written as an 8-bit grey PGM so that its header carries the turned size.
ShownImage ffmpegShown(const std::string& path) {
  // A PGM image: its header gives the size ffmpeg settled on after turning.
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -i '" + path +
                              "' -frames:v 1 -f image2pipe -c:v pgm -pix_fmt gray - 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) data.insert(data.end(), buffer, buffer + got);
  if (pclose(pipe) != 0) return {};
  ShownImage image;
  int maxValue = 0, consumed = 0;
  // At most 64 bytes are parsed, enough for the "P5 width height maxval" header; %n records how
  // many characters the header used up to the end of maxval.
  const std::string head(data.begin(), data.begin() + long(std::min<size_t>(data.size(), 64)));
  if (std::sscanf(head.c_str(), "P5 %d %d %d%n", &image.width, &image.height, &maxValue, &consumed) != 3) return {};
  // The +1 skips the single whitespace byte that ends a PGM header. For "P5 640 480 255\n",
  // consumed is 14, samples start at 15, and size is 640*480 at one byte per sample.
  const size_t start = size_t(consumed) + 1, size = size_t(image.width) * size_t(image.height);
  if (data.size() < start + size) return {};
  image.samples.assign(data.begin() + long(start), data.begin() + long(start + size));
  return image;
}

// The temporary file is removed whether or not ffmpeg succeeded.
std::vector<uint8_t> ffmpegRawPlanesOf(const std::vector<uint8_t>& jpeg, const std::string& pixFmt) {
  const std::string path = tempPath(".jpg");
  writeFileBytes(path, jpeg);
  std::vector<uint8_t> planes = ffmpegRawPlanes(path, pixFmt);
  std::remove(path.c_str());
  return planes;
}

// Cuts the raw output into consecutive planes in the order of `sizes`. For 4:2:0 at 16x16, sizes
// {16,16},{8,8},{8,8} need exactly 256+64+64 = 384 bytes.
std::vector<std::vector<uint8_t>> ffmpegPlanes(const std::string& path,
                                               const std::vector<std::pair<uint32_t, uint32_t>>& sizes) {
  const std::vector<uint8_t> bytes = ffmpegRawPlanes(path, "");
  if (bytes.empty()) return {};
  std::vector<std::vector<uint8_t>> planes;
  size_t offset = 0;
  for (auto [w, h] : sizes) {
    const size_t size = size_t{w} * h;
    if (offset + size > bytes.size()) return {};
    planes.emplace_back(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + size));
    offset += size;
  }
  // Leftover bytes mean the sizes did not match ffmpeg's layout, so that case gives empty just as
  // too few bytes does.
  if (offset != bytes.size()) return {};
  return planes;
}

// Only the ratio luma/chroma matters. Luma 2x2 with chroma 1x1 gives h=2, v=2 and "yuvj420p", as
// does luma 4x2 with chroma 2x1. A ratio that is not whole, such as luma 1 with chroma 2, gives
// "".
std::string ffmpegPixFmtFor(int componentCount, int lumaH, int lumaV, int chromaH, int chromaV) {
  if (componentCount == 1) return "gray";
  if (componentCount != 3 || lumaH % chromaH != 0 || lumaV % chromaV != 0) return "";
  const int h = lumaH / chromaH, v = lumaV / chromaV; // chroma subsampling ratios
  if (h == 1 && v == 1) return "yuvj444p";
  if (h == 2 && v == 1) return "yuvj422p";
  if (h == 2 && v == 2) return "yuvj420p";
  if (h == 4 && v == 1) return "yuvj411p";
  if (h == 1 && v == 2) return "yuvj440p";
  return "";
}

// Passing 0 as the requested channel count keeps the file's own count. The pixels are copied out
// before stb's buffer is freed, and a failed decode returns the default image with empty pixels.
StbImage stbDecode(const std::vector<uint8_t>& jpeg) {
  StbImage image;
  int width = 0, height = 0, channels = 0;
  uint8_t* pixels = stbi_load_from_memory(jpeg.data(), static_cast<int>(jpeg.size()), &width, &height, &channels, 0);
  if (pixels == nullptr) return image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * channels);
  stbi_image_free(pixels);
  return image;
}

} // namespace testsupport
