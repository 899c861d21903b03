// SPDX-License-Identifier: MIT
// Compressed input: the file source and the memory source.
#include "codec/common/data_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"

namespace codec {
namespace {

constexpr uint8_t kFakeEoi[2] = {0xFF, kEOI}; // supplied when the data end early

// File source: public part, the file and its buffer.
struct FileSource : DataSource {
  std::FILE* file;                 // open for binary reading; the caller closes it
  uint8_t buffer[kFileBufferSize]; // the bytes of the last read
  bool startOfFile;                // nothing has been read yet
};

void fileInitSource(DecompressSession* session) { static_cast<FileSource*>(session->source)->startOfFile = true; }

bool fileFillInputBuffer(DecompressSession* session) {
  auto* src = static_cast<FileSource*>(session->source);
  size_t count = std::fread(src->buffer, 1, kFileBufferSize, src->file);
  if (count == 0) {
    if (src->startOfFile) fatal(session, kInputEmpty);
    warn(session, kWarnJpegEof);
    src->buffer[0] = kFakeEoi[0];
    src->buffer[1] = kFakeEoi[1];
    count = sizeof kFakeEoi;
  }
  src->nextInputByte = src->buffer;
  src->bytesInBuffer = count;
  src->startOfFile = false;
  return true;
}

// Shared by both kinds: refills until the skip ends inside the window.
void skipInputData(DecompressSession* session, long count) {
  if (count <= 0) return;
  DataSource* src = session->source;
  size_t remaining = static_cast<size_t>(count);
  while (remaining > src->bytesInBuffer) {
    remaining -= src->bytesInBuffer;
    static_cast<void>(src->fillInputBuffer(session));
  }
  src->nextInputByte += remaining;
  src->bytesInBuffer -= remaining;
}

void fileTermSource(DecompressSession*) {}

void memoryInitSource(DecompressSession*) {}

bool memoryFillInputBuffer(DecompressSession* session) {
  warn(session, kWarnJpegEof);
  session->source->nextInputByte = kFakeEoi;
  session->source->bytesInBuffer = sizeof kFakeEoi;
  return true;
}

void memoryTermSource(DecompressSession*) {}

// The session's source record when it is of the kind whose initSource is
// `init`; otherwise a new record (a record of another kind, or the caller's
// own, is never reused as it stands).
template <typename Record>
Record* sourceRecord(DecompressSession* session, void (*init)(DecompressSession*)) {
  if (session->source != nullptr && session->source->initSource == init) return static_cast<Record*>(session->source);
  auto* record = static_cast<Record*>(session->memory->allocSmall(session, kPoolPermanent, sizeof(Record)));
  session->source = record;
  return record;
}

// The file offset of a file source's next unread byte, or -1.
off_t fileOffset(const FileSource* src) {
  const off_t position = ftello(src->file);
  return position < 0 ? -1 : position - static_cast<off_t>(src->bytesInBuffer);
}

// The rest of a regular file from `start`, read without moving the file's position.
bool readFileAhead(int descriptor, off_t start, size_t limit, InputAhead& ahead) {
  if (!readRegularFile(descriptor, static_cast<uint64_t>(start), limit, &ahead.copy)) return false;
  ahead.bytes = ahead.copy.data();
  ahead.size = ahead.copy.size();
  ahead.start = static_cast<uint64_t>(start);
  return true;
}

} // namespace

bool readRegularFile(int descriptor, uint64_t start, size_t limit, std::vector<uint8_t>* bytes) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || static_cast<uint64_t>(status.st_size) < start)
    return false;
  const uint64_t size = static_cast<uint64_t>(status.st_size) - start;
  if (size > limit) return false;
  try {
    bytes->resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t count =
        pread(descriptor, bytes->data() + done, bytes->size() - done, static_cast<off_t>(start + done));
    if (count < 0) return false;
    if (count == 0) break; // the file became shorter: its reader will find its end too
    done += static_cast<size_t>(count);
  }
  bytes->resize(done);
  return true;
}

bool readInputAhead(DecompressSession* session, size_t limit, InputAhead& ahead) {
  DataSource* src = session->source;
  if (src == nullptr) return false;
  if (src->initSource == memoryInitSource) {
    ahead.bytes = src->nextInputByte;
    ahead.size = src->bytesInBuffer;
    ahead.start = 0;
    return ahead.bytes != kFakeEoi;
  }
  if (src->initSource != fileInitSource) return false;
  auto* file = static_cast<FileSource*>(src);
  const off_t start = fileOffset(file);
  const int descriptor = fileno(file->file);
  return start >= 0 && descriptor >= 0 && readFileAhead(descriptor, start, limit, ahead);
}

uint64_t inputOffset(const DecompressSession* session, const InputAhead& ahead) {
  const DataSource* src = session->source;
  if (src->initSource == fileInitSource) {
    const off_t offset = fileOffset(static_cast<const FileSource*>(src));
    return offset < 0 ? UINT64_MAX : static_cast<uint64_t>(offset);
  }
  const auto next = reinterpret_cast<uintptr_t>(src->nextInputByte);
  const auto first = reinterpret_cast<uintptr_t>(ahead.bytes);
  if (next < first || next - first > ahead.size) return UINT64_MAX;
  return next - first;
}

void stdioSource(DecompressSession* session, std::FILE* file) {
  auto* src = sourceRecord<FileSource>(session, fileInitSource);
  src->initSource = fileInitSource;
  src->fillInputBuffer = fileFillInputBuffer;
  src->skipInputData = skipInputData;
  src->resyncToRestart = defaultResyncToRestart;
  src->termSource = fileTermSource;
  src->file = file;
  src->startOfFile = true;
  src->bytesInBuffer = 0;
  src->nextInputByte = nullptr;
}

void memorySource(DecompressSession* session, const uint8_t* buffer, size_t size) {
  if (buffer == nullptr || size == 0) fatal(session, kInputEmpty);
  auto* src = sourceRecord<DataSource>(session, memoryInitSource);
  src->initSource = memoryInitSource;
  src->fillInputBuffer = memoryFillInputBuffer;
  src->skipInputData = skipInputData;
  src->resyncToRestart = defaultResyncToRestart;
  src->termSource = memoryTermSource;
  src->bytesInBuffer = size;
  src->nextInputByte = buffer;
}

} // namespace codec
