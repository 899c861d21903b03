// SPDX-License-Identifier: MIT
// Fuzz target: the crop, drop and orientation drivers on mutated files
// (Exif segments included), with the geometry, coding, marker copy mode,
// transform and options taken from a 12-byte prefix. Every call must end in result 0 or 1 with the destination either
// untouched or a complete file, never in a crash, a hang, a leak or an
// out-of-bounds access.
//
// Prefix: byte 0 flags (bit 0 drop, 1 accept damaged input, 2 progressive,
// 3 drop in place, 4 x from the right, 5 y from the bottom, 6 verify, 7
// perfect); byte 1 coding (bits 0-1), copy mode (bits 2-3) and transform
// (bits 4-7: 1-7 the orientation kinds, 8 grayscale, 9 orient by the Exif
// tag, else crop or drop; a width of 0 means no crop); bytes 2-9 x, y, width,
// height (16 bits each, big-endian); bytes 10-11 where a drop's data splits
// into base and drop image. The rest is the source (crop) or base + drop.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "transform/drivers.h"

namespace {

constexpr size_t kPrefixSize = 12;           // parameter bytes ahead of the files
constexpr const char* kMemoryLimit = "256m"; // "JPEGMEM" of every session the drivers create
constexpr int kCodings = 3;                  // CodingMethod values
constexpr int kCopyModes = 3;                // MarkerCopyMode values
constexpr int kCodingSameBits = 3;           // coding bits that ask for CodingSame with a transform
constexpr int kSelectGrayscale = 8;          // transform selector: grayscale
constexpr int kSelectOrient = 9;             // transform selector: the kind the Exif tag names

enum Flag : uint8_t {
  kDrop = 1,
  kAcceptDamaged = 2,
  kProgressive = 4,
  kInPlace = 8,
  kXFromEnd = 16,
  kYFromEnd = 32,
  kVerify = 64,
  kPerfect = 128,
};

std::string gDirectory;                                               // this process's scratch directory
constexpr const char* kFiles[] = {"base.jpg", "drop.jpg", "out.jpg"}; // the files written in it

// Removes the scratch directory at exit.
void removeScratch() {
  for (const char* name : kFiles) unlink((gDirectory + "/" + name).c_str());
  rmdir(gDirectory.c_str());
}

uint32_t get16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size != 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

// The orientation driver's spec for a selector of 1..9, with the crop when `width` is not 0.
transform::TransformSpec transformSpec(int selector, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  transform::TransformSpec spec;
  spec.kind = selector == kSelectGrayscale ? transform::TransformGrayscale
              : selector == kSelectOrient  ? transform::TransformNone
                                           : static_cast<transform::TransformKind>(selector);
  spec.orient = selector == kSelectOrient;
  spec.crop = width != 0;
  spec.region = {int(x), int(y), int(width), int(height)}; // 16-bit numbers
  return spec;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("JPEGMEM", kMemoryLimit, 1);
  std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/qk-fuzz-XXXXXX");
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  gDirectory = pattern;
  std::atexit(removeScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kPrefixSize) return 0;
  const uint8_t flags = data[0];
  const int selector = data[1] >> 4;
  const bool transforming = selector >= 1 && selector <= kSelectOrient;
  const auto coding = transforming && (data[1] & 3) == kCodingSameBits
                          ? transform::CodingMethod::Same
                          : transform::CodingMethod((data[1] & 3) % kCodings);
  const auto copy = transform::MarkerCopyMode((data[1] >> 2 & 3) % kCopyModes);
  const uint32_t x = get16(data + 2), y = get16(data + 4), width = get16(data + 6), height = get16(data + 8);
  const uint8_t* files = data + kPrefixSize;
  const size_t length = size - kPrefixSize;
  const std::string base = gDirectory + "/" + kFiles[0], drop = gDirectory + "/" + kFiles[1],
                    out = gDirectory + "/" + kFiles[2];

  transform::DriverLog log;
  transform::WriteOptions options;
  options.coding = coding;
  options.copyMode = copy;
  options.acceptDamaged = (flags & kAcceptDamaged) != 0;
  options.progressive = (flags & kProgressive) != 0;
  options.verify = (flags & kVerify) != 0;
  options.perfect = (flags & kPerfect) != 0;
  options.thumbnail = transform::ThumbnailPolicy::Remake;
  options.log = &log;
  options.quiet = true;
  writeFile(out, nullptr, 0);
  int result;
  if (transforming) {
    writeFile(base, files, length);
    result = transform::transformJpegFile(base.c_str(), out.c_str(), transformSpec(selector, x, y, width, height), "",
                                          options);
  } else if ((flags & kDrop) == 0) {
    writeFile(base, files, length);
    result = transform::cropJpegFile(base.c_str(), out.c_str(), {int(x), int(y), int(width), int(height)}, "", options);
  } else {
    const size_t split = get16(data + 10) < length ? get16(data + 10) : length;
    writeFile(base, files, split);
    writeFile(drop, files + split, length - split);
    const std::string& destination = (flags & kInPlace) != 0 ? base : out;
    result =
        transform::dropJpegFile(base.c_str(), drop.c_str(), destination.c_str(),
                                (flags & kXFromEnd) != 0 ? transform::FromEnd : transform::FromStart, x,
                                (flags & kYFromEnd) != 0 ? transform::FromEnd : transform::FromStart, y, "", options);
  }
  if (result != 0 && result != 1) std::abort();
  if (result == 1 && log.warnings != 0 && !options.acceptDamaged) std::abort(); // damaged input written
  return 0;
}
