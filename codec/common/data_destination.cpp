// SPDX-License-Identifier: MIT
// Compressed output: the file destination and the memory destination.
#include <cstdlib>
#include <cstring>

#include "codec/common/data_source.h"
#include "codec/common/memory_manager.h"
#include "codec/encoder/compress_session.h"

namespace codec {
namespace {

constexpr int kFirstBufferFailure = 10; // "Insufficient memory" case: first memory buffer
constexpr int kGrowBufferFailure = 11;  // "Insufficient memory" case: doubled memory buffer

// File destination: public part, the file and its buffer.
struct FileDestination : DataDestination {
  std::FILE* file;                 // open for binary writing; the caller closes it
  uint8_t buffer[kFileBufferSize]; // bytes not yet written to the file
};

// Memory destination: grows its buffer by doubling.
struct MemoryDestination : DataDestination {
  uint8_t** outBuffer; // the caller's buffer pointer
  size_t* outSize;     // the caller's size
  uint8_t* newBuffer;  // the buffer this destination allocated, or null
  uint8_t* buffer;     // the current buffer
  size_t bufferSize;   // its size
};

void fileInitDestination(CompressSession* session) {
  auto* dest = static_cast<FileDestination*>(session->destination);
  dest->nextOutputByte = dest->buffer;
  dest->freeInBuffer = kFileBufferSize;
}

bool fileEmptyOutputBuffer(CompressSession* session) {
  auto* dest = static_cast<FileDestination*>(session->destination);
  if (std::fwrite(dest->buffer, 1, kFileBufferSize, dest->file) != kFileBufferSize) fatal(session, kFileWrite);
  dest->nextOutputByte = dest->buffer;
  dest->freeInBuffer = kFileBufferSize;
  return true;
}

void fileTermDestination(CompressSession* session) {
  auto* dest = static_cast<FileDestination*>(session->destination);
  size_t pending = kFileBufferSize - dest->freeInBuffer;
  if (pending > 0 && std::fwrite(dest->buffer, 1, pending, dest->file) != pending) fatal(session, kFileWrite);
  std::fflush(dest->file);
  if (std::ferror(dest->file)) fatal(session, kFileWrite);
}

void memoryInitDestination(CompressSession*) {}

// Doubles the buffer; the caller's variables always name the live buffer, so
// a caller that gives up after an error frees the right one.
bool memoryEmptyOutputBuffer(CompressSession* session) {
  auto* dest = static_cast<MemoryDestination*>(session->destination);
  size_t oldSize = dest->bufferSize;
  if (oldSize > SIZE_MAX / 2) fatal(session, kOutOfMemory, {kGrowBufferFailure});
  auto* grown = static_cast<uint8_t*>(std::malloc(oldSize * 2));
  if (grown == nullptr) fatal(session, kOutOfMemory, {kGrowBufferFailure});
  std::memcpy(grown, dest->buffer, oldSize);
  std::free(dest->newBuffer);
  dest->newBuffer = grown;
  dest->buffer = grown;
  dest->bufferSize = oldSize * 2;
  dest->nextOutputByte = grown + oldSize;
  dest->freeInBuffer = oldSize;
  *dest->outBuffer = grown;
  *dest->outSize = dest->bufferSize;
  return true;
}

void memoryTermDestination(CompressSession* session) {
  auto* dest = static_cast<MemoryDestination*>(session->destination);
  *dest->outBuffer = dest->buffer;
  *dest->outSize = dest->bufferSize - dest->freeInBuffer;
}

// The session's destination record when it is of the kind whose
// initDestination is `init`; otherwise a new record.
template <typename Record>
Record* destinationRecord(CompressSession* session, void (*init)(CompressSession*)) {
  if (session->destination != nullptr && session->destination->initDestination == init)
    return static_cast<Record*>(session->destination);
  auto* record = static_cast<Record*>(session->memory->allocSmall(session, kPoolPermanent, sizeof(Record)));
  session->destination = record;
  return record;
}

} // namespace

void stdioDestination(CompressSession* session, std::FILE* file) {
  auto* dest = destinationRecord<FileDestination>(session, fileInitDestination);
  dest->initDestination = fileInitDestination;
  dest->emptyOutputBuffer = fileEmptyOutputBuffer;
  dest->termDestination = fileTermDestination;
  dest->file = file;
}

void memoryDestination(CompressSession* session, uint8_t** buffer, size_t* size) {
  if (buffer == nullptr || size == nullptr) fatal(session, kBufferSize);
  auto* dest = destinationRecord<MemoryDestination>(session, memoryInitDestination);
  dest->initDestination = memoryInitDestination;
  dest->emptyOutputBuffer = memoryEmptyOutputBuffer;
  dest->termDestination = memoryTermDestination;
  dest->outBuffer = buffer;
  dest->outSize = size;
  dest->newBuffer = nullptr; // a buffer allocated for an earlier image belongs to its caller now
  if (*buffer == nullptr || *size == 0) {
    auto* first = static_cast<uint8_t*>(std::malloc(kInitialMemoryDestSize));
    if (first == nullptr) fatal(session, kOutOfMemory, {kFirstBufferFailure});
    dest->newBuffer = first;
    *buffer = first;
    *size = kInitialMemoryDestSize;
  }
  dest->buffer = *buffer;
  dest->bufferSize = *size;
  dest->nextOutputByte = dest->buffer;
  dest->freeInBuffer = dest->bufferSize;
}

} // namespace codec
