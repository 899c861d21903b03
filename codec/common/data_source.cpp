// SPDX-License-Identifier: MIT
// Compressed input: the file source and the memory source.
#include "codec/common/data_source.h"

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

} // namespace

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
