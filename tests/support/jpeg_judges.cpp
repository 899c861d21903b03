// Running the outside judges.
#include "jpeg_judges.h"

#include <cstdio>
#include <cstdlib>

#include <stb/stb_image.h>

namespace qktest {

std::vector<uint8_t> ffmpegRawPlanes(const std::string& path, const std::string& pixFmt) {
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -i '" + path +
                              "' -f rawvideo -pix_fmt " + pixFmt + " - 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) data.insert(data.end(), buffer, buffer + got);
  if (pclose(pipe) != 0) return {};
  return data;
}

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

} // namespace qktest
