// SPDX-License-Identifier: MIT
// Naming a file by its signature.
#include "pixels/file_kind.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace pixels {

namespace {

constexpr size_t kShownBytes = 4; // first bytes the reason quotes

// A file format's signature: `magic` at byte `offset`.
struct Signature {
  size_t offset;          // where the magic bytes start
  std::string_view magic; // the bytes
  const char* kind;       // what a file with them is
};

using namespace std::string_view_literals;

constexpr Signature kSignatures[] = {
    {0, "\x89PNG"sv, "a PNG image"},
    {0, "GIF8"sv, "a GIF image"},
    {0, "II*\0"sv, "a TIFF image"},
    {0, "MM\0*"sv, "a TIFF image"},
    {8, "WEBP"sv, "a WebP image"},
    {4, "ftypavif"sv, "an AVIF image"},
    {4, "ftypheic"sv, "a HEIF image"},
    {4, "ftypmif1"sv, "a HEIF image"},
    {0, "\xFF\x0A"sv, "a JPEG XL image"},
    {4, "JXL "sv, "a JPEG XL image"},
    {0, "\xFF\x4F\xFF\x51"sv, "a JPEG 2000 image"},
    {4, "jP  "sv, "a JPEG 2000 image"},
    {0, "BM"sv, "a BMP image"},
    {0, "%PDF"sv, "a PDF document"},
    {0, "PK\x03\x04"sv, "a ZIP archive"},
};

bool matches(std::span<const uint8_t> start, const Signature& s) {
  return start.size() >= s.offset + s.magic.size() &&
         std::equal(s.magic.begin(), s.magic.end(), start.begin() + long(s.offset),
                    [](char m, uint8_t b) { return static_cast<uint8_t>(m) == b; });
}

} // namespace

std::string notJpegReason(std::span<const uint8_t> start) {
  if (start.empty()) return "the file is empty";
  std::string bytes;
  for (size_t i = 0; i < std::min(start.size(), kShownBytes); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", start[i]);
    bytes += hex;
  }
  for (const Signature& s : kSignatures)
    if (matches(start, s)) return "not a JPEG file (it starts with " + bytes + ": " + s.kind + ")";
  return "not a JPEG file (it starts with " + bytes + ", where a JPEG file starts with FF D8)";
}

} // namespace pixels
