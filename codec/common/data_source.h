// SPDX-License-Identifier: MIT
// Compressed byte input and output: the source and destination records
// and their file and memory kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace codec {

struct DecompressSession;
struct CompressSession;

// File source and destination buffer: large enough that reading and writing
// a photo of several megabytes takes few system calls.
constexpr size_t kFileBufferSize = 64 * 1024;
constexpr size_t kInitialMemoryDestSize = 4096; // first buffer of a memory destination the caller left empty

struct DataSource {
  const uint8_t* nextInputByte; // next unread byte
  size_t bytesInBuffer;         // bytes left at nextInputByte
  void (*initSource)(DecompressSession* session);
  bool (*fillInputBuffer)(DecompressSession* session); // false = suspend
  void (*skipInputData)(DecompressSession* session, long count);
  bool (*resyncToRestart)(DecompressSession* session, int desired);
  void (*termSource)(DecompressSession* session);
};

struct DataDestination {
  uint8_t* nextOutputByte; // next free byte
  size_t freeInBuffer;     // free bytes at nextOutputByte
  void (*initDestination)(CompressSession* session);
  bool (*emptyOutputBuffer)(CompressSession* session); // false = suspend
  void (*termDestination)(CompressSession* session);
};

void stdioSource(DecompressSession* session, std::FILE* file);
void memorySource(DecompressSession* session, const uint8_t* buffer, size_t size);
void stdioDestination(CompressSession* session, std::FILE* file);
// *buffer and *size are updated by termDestination; a buffer the
// destination allocated (with std::malloc) is the caller's to free.
void memoryDestination(CompressSession* session, uint8_t** buffer, size_t* size);

} // namespace codec
