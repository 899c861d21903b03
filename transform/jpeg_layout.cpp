// SPDX-License-Identifier: MIT
// A marker walk over a JPEG file.
#include "transform/jpeg_layout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace transform {

namespace {

constexpr size_t kChunk = 64 * 1024; // bytes read at a time
constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kTem = 0x01;
constexpr uint8_t kRst0 = 0xD0, kRst7 = 0xD7;
constexpr uint8_t kStuffedZero = 0x00;
constexpr uint8_t kApp0 = 0xE0, kApp15 = 0xEF, kCom = 0xFE;
constexpr uint8_t kApp2 = 0xE2;     // MPF (CIPA DC-007 5.2) among others
constexpr uint64_t kLengthSize = 2; // the length word, which counts itself
constexpr uint8_t kMpfSignature[] = {'M', 'P', 'F', 0};

// Reads the file a chunk at a time, by offset.
class ChunkReader {
 public:
  ChunkReader(int fd, uint64_t size) : fd_(fd), size_(size), chunk_(kChunk) {}

  // The byte at `offset`; -1 past the end or on a read error.
  int at(uint64_t offset) {
    if (offset >= size_) return -1;
    if (offset < start_ || offset >= start_ + length_) {
      const ssize_t count = pread(fd_, chunk_.data(), chunk_.size(), off_t(offset));
      if (count <= 0) return -1;
      start_ = offset;
      length_ = size_t(count);
    }
    return chunk_[offset - start_];
  }

  // The offset of the first 0xFF at or after `offset`; the size when none.
  uint64_t findMarkerPrefix(uint64_t offset) {
    while (at(offset) >= 0) {
      const uint8_t* begin = chunk_.data() + (offset - start_);
      const void* found = std::memchr(begin, kMarkerPrefix, length_ - size_t(offset - start_));
      if (found != nullptr) return offset + uint64_t(static_cast<const uint8_t*>(found) - begin);
      offset = start_ + length_;
    }
    return size_;
  }

 private:
  int fd_;                     // the file
  uint64_t size_;              // its size
  std::vector<uint8_t> chunk_; // the bytes from start_ on
  uint64_t start_ = 0;         // offset of chunk_[0]
  size_t length_ = 0;          // bytes held
};

// T.81 B.1.1.2, F.1.2.3: inside entropy-coded data a 0xFF byte is followed
// by a stuffed zero, a restart marker or another 0xFF (fill); any other code
// ends the data.
bool continuesScan(int code) {
  return code == kStuffedZero || code == kMarkerPrefix || (code >= kRst0 && code <= kRst7);
}

// Whether the APP2 segment whose data starts at `data` (its length word
// `length`) carries the MPF signature.
bool isMpf(ChunkReader& in, uint64_t data, uint64_t length) {
  if (length < kLengthSize + sizeof kMpfSignature) return false;
  for (size_t i = 0; i < sizeof kMpfSignature; ++i)
    if (in.at(data + i) != kMpfSignature[i]) return false;
  return true;
}

} // namespace

bool readJpegLayout(int fd, JpegLayout* layout) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  *layout = {};
  layout->fileSize = uint64_t(info.st_size);
  layout->imageEnd = layout->fileSize;
  ChunkReader in(fd, layout->fileSize);
  if (in.at(0) != kMarkerPrefix || in.at(1) != kSoi) return false;
  uint64_t at = 2;
  for (;;) {
    // The next marker: 0xFF, fill bytes, its code (stray bytes before it are skipped, as the decoder does).
    at = in.findMarkerPrefix(at);
    while (in.at(at) == kMarkerPrefix) ++at;
    const int code = in.at(at++);
    if (code < 0) return true;
    if (code == kEoi) {
      layout->ended = true;
      layout->imageEnd = at;
      return true;
    }
    if (code == kTem || (code >= kRst0 && code <= kRst7) || code == kStuffedZero) continue; // no length
    const int high = in.at(at), low = in.at(at + 1);
    if (high < 0 || low < 0) return true;
    const uint64_t length = uint64_t(high << 8 | low);
    if (layout->scans > 0 && ((code >= kApp0 && code <= kApp15) || code == kCom) && length >= kLengthSize &&
        layout->laterSegments.size() < JpegLayout::kMaxLaterSegments)
      layout->laterSegments.push_back({uint8_t(code), at + kLengthSize, uint32_t(length - kLengthSize)});
    if (layout->scans == 0 && code == kApp2 && layout->mpf.length == 0 && isMpf(in, at + kLengthSize, length))
      layout->mpf = {kApp2, at + kLengthSize, uint32_t(length - kLengthSize)};
    const int components = in.at(at + kLengthSize);
    at += length;
    if (code != kSos) continue;
    layout->scans += components > 0; // T.81 B.2.3; a scan of no component is nothing the decoder counts
    // The scan's entropy-coded data, up to the marker that ends it.
    for (;;) {
      at = in.findMarkerPrefix(at);
      const int next = in.at(at + 1);
      if (next < 0 || !continuesScan(next)) break;
      at += next == kMarkerPrefix ? 1 : 2; // a fill byte, or the stuffed zero or restart code after it
    }
  }
}

bool appendFileBytes(int fd, uint64_t offset, uint64_t count, std::FILE* out) {
  std::vector<char> chunk(kChunk);
  if (std::fseek(out, 0, SEEK_END) != 0) return false;
  while (count > 0) {
    const ssize_t got = pread(fd, chunk.data(), size_t(std::min<uint64_t>(count, chunk.size())), off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO; // the file got shorter
      return false;
    }
    if (std::fwrite(chunk.data(), 1, size_t(got), out) != size_t(got)) return false;
    offset += uint64_t(got);
    count -= uint64_t(got);
  }
  return true;
}

} // namespace transform
