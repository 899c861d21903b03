// SPDX-License-Identifier: MIT
// TestDecoder: a decoder session over an in-memory stream whose error
// manager throws CodecError (codec_errors.h) on fatal errors and records
// every warning and trace message with its parameters, whatever the trace
// level. Optionally the stream is served by a source that suspends: it
// offers `initial` bytes, and feed() makes more of them available.
#pragma once

#include <string>
#include <vector>

#include "codec/decoder/decompress_session.h"
#include "codec_errors.h"
#include "jpeg_builder.h"

namespace testsupport {

// One warning (level -1) or trace message (level >= 0).
struct RecordedMessage {
  int code;               // message code
  int level;              // emitMessage level
  std::vector<int> parms; // the eight integer parameters
  std::string text;       // formatted text
};

struct RecordingErrorManager : codec::ErrorManager {
  RecordingErrorManager();
  std::vector<RecordedMessage> messages; // in the order raised
};

struct SuspendingSource; // the source that suspends, private to the harness

class TestDecoder {
 public:
  // A decoder reading `stream` through memorySource.
  explicit TestDecoder(Bytes stream);
  // A decoder reading `stream` through a suspending source that offers the
  // first `initial` bytes.
  TestDecoder(Bytes stream, size_t initial);
  ~TestDecoder();
  TestDecoder(const TestDecoder&) = delete;
  TestDecoder& operator=(const TestDecoder&) = delete;

  codec::DecompressSession* operator->() { return &session; }
  codec::DecompressSession* get() { return &session; }

  // Suspending source only: offers `count` more bytes; false when all were offered.
  bool feed(size_t count = 1);
  // Number of recorded messages with this code; the first of them, or null.
  int count(int code) const;
  const RecordedMessage* find(int code) const;

  RecordingErrorManager errors;       // its error manager
  codec::DecompressSession session{}; // the session record
  Bytes stream;                       // the bytes it reads

 private:
  SuspendingSource* suspending_ = nullptr; // the suspending source, or null
};

} // namespace testsupport
