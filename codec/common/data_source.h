// SPDX-License-Identifier: MIT
// Compressed byte input and output: the source and destination records
// and their file and memory kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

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

// The rest of a file or memory source's input, from its next unread byte
// on, for a second thread that decodes ahead of the source's own reader.
struct InputAhead {
  const uint8_t* bytes = nullptr; // the input from the source's next unread byte on
  size_t size = 0;                // bytes at `bytes`
  uint64_t start = 0;             // inputOffset of bytes[0]
  std::vector<uint8_t> copy;      // their storage when they were read from a file
};

// The bytes of a regular file from `start` to its end, read without moving
// the file's position; false for a file that is not regular (a pipe), whose
// rest is longer than `limit` bytes, that cannot be read, or when no memory
// is left for them. A file that became shorter meanwhile gives what it has.
bool readRegularFile(int descriptor, uint64_t start, size_t limit, std::vector<uint8_t>* bytes);

// Fills `ahead`; false for other kinds of source, for a file that cannot be
// read at an offset (a pipe), for a rest of the file longer than `limit`
// bytes, or when no memory is left for it. The source itself is not moved.
bool readInputAhead(DecompressSession* session, size_t limit, InputAhead& ahead);
// Where the source's next unread byte lies, counted as for `ahead`: the
// file offset, or the distance from ahead.bytes in memory (UINT64_MAX once
// the source no longer reads from there).
uint64_t inputOffset(const DecompressSession* session, const InputAhead& ahead);

void stdioSource(DecompressSession* session, std::FILE* file);
void memorySource(DecompressSession* session, const uint8_t* buffer, size_t size);
void stdioDestination(CompressSession* session, std::FILE* file);
// *buffer and *size are updated by termDestination; a buffer the
// destination allocated (with std::malloc) is the caller's to free.
void memoryDestination(CompressSession* session, uint8_t** buffer, size_t* size);

} // namespace codec
