// SPDX-License-Identifier: MIT
// Keeping a file as it is, for a request that finds nothing to change: the
// file left alone when it is its own destination, else copied byte for byte.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "transform/driver_support.h"

namespace transform {

namespace {

constexpr size_t kCopyChunk = 64 * 1024; // bytes moved at a time

} // namespace

bool sameFile(const char* a, const char* b) {
  FileStamp first, second;
  return readFileStamp(a, &first) && readFileStamp(b, &second) && first.sameFile(second);
}

int copyUnchanged(DriverCall& call, const char* sourcePath, const char* destinationPath) {
  if (sameFile(sourcePath, destinationPath)) return 1;
  checkDestination(&call.encoder, destinationPath);
  std::FILE* out = call.output.create(destinationPath);
  if (out == nullptr) codec::fatalText(&call.encoder, kCannotWriteOutput, std::strerror(errno));
  if (std::fseek(call.baseFile, 0, SEEK_SET) != 0) codec::fatalText(&call.base, kCannotOpenInput, std::strerror(errno));
  std::vector<char> chunk(kCopyChunk);
  size_t count;
  while ((count = std::fread(chunk.data(), 1, chunk.size(), call.baseFile)) != 0)
    if (std::fwrite(chunk.data(), 1, count, out) != count)
      codec::fatalText(&call.encoder, kCannotWriteOutput, std::strerror(errno));
  if (std::ferror(call.baseFile)) codec::fatalText(&call.base, kCannotOpenInput, std::strerror(errno));
  call.copiedWhole = true;
  return commitOutput(call);
}

int keepJpegFile(const char* sourcePath, const char* destinationPath, const WriteOptions& options) {
  DriverCall call(sourcePath, nullptr, destinationPath, &options);
  try {
    openSource(call, sourcePath);
    codec::readHeader(&call.base, true);
    return copyUnchanged(call, sourcePath, destinationPath);
  } catch (const DriverFailure&) {
    return 0;
  }
}

} // namespace transform
