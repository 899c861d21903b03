// SPDX-License-Identifier: MIT
// Naming what a file that is not a JPEG file is, from its first bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixels/file_kind.h"

namespace {

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Each input gets a fixed reason. A known signature is named after a colon. Others, including a
// RIFF file that is not WebP and a lone FF byte, quote up to four first bytes and FF D8. Empty
// input has its own wording. The HEIF and AVIF inputs are split into two literals so that \x1C
// ends before the "f", which would otherwise continue the hex escape.
TEST(FileKind, NamesTheBetterKnownFormatsAndQuotesTheFirstBytes) {
  using namespace std::string_literals;
  // The start is a std::string built with the s suffix, so NUL bytes inside TIFF, WebP and HEIF
  // headers stay part of the input.
  const struct {
    std::string start;
    const char* reason;
  } cases[] = {
      {"\x89PNG\r\n\x1a\n"s, "not a JPEG file (it starts with 89 50 4E 47: a PNG image)"},
      {"GIF89a"s, "not a JPEG file (it starts with 47 49 46 38: a GIF image)"},
      {"II*\0\x08\0\0\0"s, "not a JPEG file (it starts with 49 49 2A 00: a TIFF image)"},
      {"RIFF\x10\0\0\0WEBPVP8 "s, "not a JPEG file (it starts with 52 49 46 46: a WebP image)"},
      {"\0\0\0\x1C"
       "ftypheic"s,
       "not a JPEG file (it starts with 00 00 00 1C: a HEIF image)"},
      {"\0\0\0\x1C"
       "ftypavif"s,
       "not a JPEG file (it starts with 00 00 00 1C: an AVIF image)"},
      {"%PDF-1.7"s, "not a JPEG file (it starts with 25 50 44 46: a PDF document)"},
      {"BM\x36\0"s, "not a JPEG file (it starts with 42 4D 36 00: a BMP image)"},
      {"hello"s, "not a JPEG file (it starts with 68 65 6C 6C, where a JPEG file starts with FF D8)"},
      {"RIFF\x10\0\0\0WAVE"s, "not a JPEG file (it starts with 52 49 46 46, where a JPEG file starts with FF D8)"},
      {"\xFF"s, "not a JPEG file (it starts with FF, where a JPEG file starts with FF D8)"},
      {""s, "the file is empty"},
  };
  // The reason is also streamed as the failure message, so a failing case names itself.
  for (const auto& c : cases) EXPECT_EQ(pixels::notJpegReason(bytes(c.start)), c.reason) << c.reason;
}

} // namespace
