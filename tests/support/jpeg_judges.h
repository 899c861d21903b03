// SPDX-License-Identifier: MIT
// Outside JPEG decoders used as judges: ffmpeg (raw Y/Cb/Cr planes) and
// stb_image (RGB or grey pixels). Black boxes only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Whether an ffmpeg program can be run.
bool haveFfmpeg();

// ffmpeg's decode of a JPEG file as raw planes in `pixFmt` (e.g. "yuvj420p",
// "gray"), or in the file's own format when `pixFmt` is empty; empty when
// ffmpeg fails.
std::vector<uint8_t> ffmpegRawPlanes(const std::string& path, const std::string& pixFmt);
// The same for JPEG data in memory (written to a temporary file for ffmpeg).
std::vector<uint8_t> ffmpegRawPlanesOf(const std::vector<uint8_t>& jpeg, const std::string& pixFmt);

// ffmpeg's decode of a JPEG file in its own format, split into one plane per
// component, each of the width x height given in `sizes`; empty when ffmpeg
// fails or gives another number of bytes.
std::vector<std::vector<uint8_t>> ffmpegPlanes(const std::string& path,
                                               const std::vector<std::pair<uint32_t, uint32_t>>& sizes);

// The ffmpeg pixel format that keeps a file's own layout, from the sampling
// factors of luma and chroma (their ratios count); empty when there is none.
std::string ffmpegPixFmtFor(int componentCount, int lumaH, int lumaV, int chromaH, int chromaV);

// A file as ffmpeg shows it: turned as its Exif orientation says, luma only.
struct ShownImage {
  int width = 0;                // pixels across, as shown
  int height = 0;               // pixels down, as shown
  std::vector<uint8_t> samples; // rows of `width` grey samples; empty when ffmpeg failed
};

// ffmpeg's decode of a JPEG file without -noautorotate (what a viewer shows).
ShownImage ffmpegShown(const std::string& path);

struct StbImage {
  int width = 0;               // pixels across
  int height = 0;              // pixels down
  int channels = 0;            // channels in the file (1 grey, 3 colour)
  std::vector<uint8_t> pixels; // rows of width * channels bytes; empty when decoding failed
};

// stb_image's decode of JPEG data, in the file's own channel count.
StbImage stbDecode(const std::vector<uint8_t>& jpeg);

} // namespace testsupport
