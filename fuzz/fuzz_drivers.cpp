// Fuzz target: the crop and drop drivers on mutated files, with the
// geometry, coding, marker copy mode and options taken from a 12-byte
// prefix. Every call must end in result 0 or 1 with the destination either
// untouched or a complete file, never in a crash, a hang, a leak or an
// out-of-bounds access.
//
// Prefix: byte 0 flags (bit 0 drop, 1 accept damaged input, 2 progressive,
// 3 drop in place, 4 x from the right, 5 y from the bottom, 6 verify);
// byte 1 coding (bits 0-1) and copy mode (bits 2-3); bytes 2-9 x, y, width,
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

constexpr size_t kPrefixSize = 12;             // parameter bytes ahead of the files
constexpr const char* kMemoryLimit = "256m";   // "JPEGMEM" of every session the drivers create
constexpr int kCodings = 3;                    // CodingMethod values
constexpr int kCopyModes = 3;                  // MarkerCopyMode values

enum Flag : uint8_t {
  kDrop = 1, kAcceptDamaged = 2, kProgressive = 4, kInPlace = 8, kXFromEnd = 16, kYFromEnd = 32, kVerify = 64,
};

std::string gDirectory; // this process's scratch directory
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
  const int coding = (data[1] & 3) % kCodings, copy = (data[1] >> 2 & 3) % kCopyModes;
  const uint32_t x = get16(data + 2), y = get16(data + 4), width = get16(data + 6), height = get16(data + 8);
  const uint8_t* files = data + kPrefixSize;
  const size_t length = size - kPrefixSize;
  const std::string base = gDirectory + "/" + kFiles[0], drop = gDirectory + "/" + kFiles[1],
                    out = gDirectory + "/" + kFiles[2];

  transform::DriverLog log;
  transform::DriverOptions options;
  options.acceptDamaged = (flags & kAcceptDamaged) != 0;
  options.progressive = (flags & kProgressive) != 0;
  options.verify = (flags & kVerify) != 0;
  options.log = &log;
  options.quiet = true;
  writeFile(out, nullptr, 0);
  int result;
  if ((flags & kDrop) == 0) {
    writeFile(base, files, length);
    result = transform::cropJpegFile(base.c_str(), out.c_str(), x, y, width, height, "", coding, copy, options);
  } else {
    const size_t split = get16(data + 10) < length ? get16(data + 10) : length;
    writeFile(base, files, split);
    writeFile(drop, files + split, length - split);
    const std::string& destination = (flags & kInPlace) != 0 ? base : out;
    result = transform::dropJpegFile(base.c_str(), drop.c_str(), destination.c_str(),
                                     (flags & kXFromEnd) != 0 ? transform::FromEnd : transform::FromStart, x,
                                     (flags & kYFromEnd) != 0 ? transform::FromEnd : transform::FromStart, y, "",
                                     coding, copy, options);
  }
  if (result != 0 && result != 1) std::abort();
  if (result == 1 && log.warnings != 0 && !options.acceptDamaged) std::abort(); // damaged input written
  return 0;
}
