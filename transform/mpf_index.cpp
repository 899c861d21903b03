// SPDX-License-Identifier: MIT
// Mending the MP Entry offsets of an MPF index (CIPA DC-007 5.2).
#include "transform/mpf_index.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace transform {

namespace {

constexpr size_t kSignatureSize = 4;    // "MPF\0" before the MP header
constexpr size_t kHeaderSize = 8;       // byte order mark and first IFD offset (5.2.2)
constexpr size_t kIfdEntrySize = 12;    // tag, type, count, value or offset
constexpr size_t kMpEntrySize = 16;     // attribute, size, offset, two dependent entries (5.2.3.3)
constexpr size_t kEntrySizeField = 4;   // where an MP Entry holds the image's length
constexpr size_t kEntryOffsetField = 8; // where an MP Entry holds the image's offset
constexpr uint16_t kMpEntryTag = 0xB002;
constexpr uint16_t kUndefinedType = 7;
constexpr size_t kSegmentHead = 4; // the marker and the length word before a segment's data
constexpr size_t kChunk = 64 * 1024;

// The numbers of an MP header in its byte order.
class MpfBytes {
 public:
  MpfBytes(uint8_t* header, size_t length) : header_(header), length_(length) {}

  bool readOrder() {
    if (length_ < kHeaderSize) return false;
    if (std::memcmp(header_, "II\x2A\0", 4) == 0)
      little_ = true;
    else if (std::memcmp(header_, "MM\0\x2A", 4) != 0)
      return false;
    return true;
  }
  bool fits(uint64_t offset, uint64_t count) const { return offset <= length_ && count <= length_ - offset; }
  uint32_t get(size_t offset, size_t size) const {
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint32_t(header_[offset + i]) << (8 * (little_ ? i : size - 1 - i));
    return value;
  }
  void put32(size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) header_[offset + i] = uint8_t(value >> (8 * (little_ ? i : 3 - i)));
  }

 private:
  uint8_t* header_; // the byte order mark
  size_t length_;   // bytes from it to the segment's end
  bool little_ = false;
};

// The offset and count of the MP Entry values in the MP Index IFD; false when there are none.
bool findEntries(const MpfBytes& mp, size_t* values, size_t* count) {
  const uint32_t ifd = mp.get(4, 4);
  if (!mp.fits(ifd, 2)) return false;
  const uint32_t fields = mp.get(ifd, 2);
  if (!mp.fits(ifd + 2, uint64_t(fields) * kIfdEntrySize)) return false;
  for (uint32_t i = 0; i < fields; ++i) {
    const size_t field = ifd + 2 + i * kIfdEntrySize;
    if (mp.get(field, 2) != kMpEntryTag) continue;
    const uint32_t bytes = mp.get(field + 4, 4);
    if (mp.get(field + 2, 2) != kUndefinedType || bytes == 0 || bytes % kMpEntrySize != 0) return false;
    const uint32_t at = mp.get(field + 8, 4); // 16 bytes or more: always an offset
    if (!mp.fits(at, bytes)) return false;
    *values = at;
    *count = bytes / kMpEntrySize;
    return true;
  }
  return false;
}

// Reads or writes exactly `count` bytes at `offset`; false (errno set) when it cannot.
bool readAt(int fd, uint8_t* bytes, size_t count, uint64_t offset) {
  while (count > 0) {
    const ssize_t got = pread(fd, bytes, count, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    bytes += got;
    count -= size_t(got);
    offset += uint64_t(got);
  }
  return true;
}

bool writeAt(int fd, const uint8_t* bytes, size_t count, uint64_t offset) {
  while (count > 0) {
    const ssize_t put = pwrite(fd, bytes, count, off_t(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    count -= size_t(put);
    offset += uint64_t(put);
  }
  return true;
}

// Takes `count` bytes at `offset` out of the file, moving the rest up.
bool cutBytes(int fd, uint64_t offset, uint64_t count, uint64_t fileSize) {
  std::vector<uint8_t> chunk(kChunk);
  for (uint64_t from = offset + count; from < fileSize;) {
    const size_t part = size_t(std::min<uint64_t>(chunk.size(), fileSize - from));
    if (!readAt(fd, chunk.data(), part, from) || !writeAt(fd, chunk.data(), part, from - count)) return false;
    from += part;
  }
  return ftruncate(fd, off_t(fileSize - count)) == 0;
}

} // namespace

bool moveMpfEntries(uint8_t* segment, size_t length, const MpfMove& move) {
  if (length < kSignatureSize + kHeaderSize || std::memcmp(segment, "MPF\0", kSignatureSize) != 0) return false;
  MpfBytes mp(segment + kSignatureSize, length - kSignatureSize);
  size_t values = 0, count = 0;
  if (!mp.readOrder() || !findEntries(mp, &values, &count)) return false;
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> sizes(count), offsets(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = values + i * kMpEntrySize;
    sizes[i] = mp.get(entry + kEntrySizeField, 4);
    offsets[i] = mp.get(entry + kEntryOffsetField, 4);
    if (offsets[i] == 0) { // the first image, this one (5.2.3.3.3)
      if (i != 0 || move.newImageEnd > kMax) return false;
      sizes[i] = uint32_t(move.newImageEnd);
      continue;
    }
    const uint64_t at = move.oldHeader + offsets[i];
    if (at < move.oldImageEnd || at >= move.oldFileSize) return false; // not among the kept bytes
    const uint64_t moved = at - move.oldImageEnd + move.newImageEnd - move.newHeader;
    if (move.newImageEnd + (at - move.oldImageEnd) < move.newHeader || moved > kMax) return false;
    offsets[i] = uint32_t(moved);
  }
  for (size_t i = 0; i < count; ++i) {
    mp.put32(values + i * kMpEntrySize + kEntrySizeField, sizes[i]);
    mp.put32(values + i * kMpEntrySize + kEntryOffsetField, offsets[i]);
  }
  return true;
}

bool mendMpfIndex(std::FILE* file, const JpegLayout& source, bool keepTrailing, std::string* note) {
  if (source.mpf.length == 0) return true;
  JpegLayout output;
  if (file == nullptr || std::fflush(file) != 0) return false;
  const int fd = fileno(file);
  if (!readJpegLayout(fd, &output) || output.mpf.length == 0) return true; // not copied
  std::vector<uint8_t> segment(output.mpf.length);
  if (!readAt(fd, segment.data(), segment.size(), output.mpf.offset)) return false;
  std::string why = "the further images it indexes are left out";
  if (keepTrailing) {
    const MpfMove move{source.mpf.offset + kSignatureSize, source.imageEnd, source.fileSize,
                       output.mpf.offset + kSignatureSize, output.fileSize};
    if (moveMpfEntries(segment.data(), segment.size(), move))
      return writeAt(fd, segment.data(), segment.size(), output.mpf.offset);
    why = "its offsets cannot be made to reach the images after the end of the output's image";
  }
  if (!cutBytes(fd, output.mpf.offset - kSegmentHead, output.mpf.length + kSegmentHead, output.fileSize)) return false;
  *note = "left out the MPF segment (" + std::to_string(output.mpf.length) + " bytes): " + why;
  return true;
}

void carryMpfIndex(DriverCall& call, const JpegLayout& source) {
  std::string note;
  if (!mendMpfIndex(call.output.file(), source, call.keepTrailing, &note))
    codec::fatalText(&call.encoder, kCannotWriteOutput, std::strerror(errno));
  if (!note.empty()) logNote(call.options, note);
}

} // namespace transform
