// SPDX-License-Identifier: MIT
// Suspendable byte input for the marker parsers: a local copy of the source
// window that is written back (committed) only when the caller says so, so a
// parser that runs out of data can simply be re-entered from the start of its
// marker once the source has more.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/decoder/decompress_session.h"

namespace codec {

class MarkerInput {
 public:
  explicit MarkerInput(DecompressSession* session)
      : session_(session), next_(session->source->nextInputByte), left_(session->source->bytesInBuffer) {}

  // One byte; false when the source suspends.
  bool byte(int& value) {
    if (!available()) return false;
    value = *next_++;
    --left_;
    return true;
  }

  // A big-endian 16-bit value (T.81 B.1.1.4); false when the source suspends.
  bool word(int& value) {
    int high = 0;
    int low = 0;
    if (!byte(high) || !byte(low)) return false;
    value = (high << 8) | low;
    return true;
  }

  // The length word of a segment less its own two bytes: the bytes that
  // follow it (T.81 B.1.1.4); false when the source suspends.
  bool segmentLength(int& length) {
    if (!word(length)) return false;
    length -= kLengthWordBytes;
    return true;
  }

  // Makes at least one byte available; false when the source suspends.
  bool available() {
    while (left_ == 0) {
      if (!session_->source->fillInputBuffer(session_)) return false;
      next_ = session_->source->nextInputByte;
      left_ = session_->source->bytesInBuffer;
    }
    return true;
  }

  // Copies up to `count` bytes already in the window to `out`; gives the number copied.
  size_t copy(uint8_t* out, size_t count) {
    size_t n = count < left_ ? count : left_;
    for (size_t i = 0; i < n; ++i) out[i] = next_[i];
    next_ += n;
    left_ -= n;
    return n;
  }

  // Makes everything read so far consumed.
  void commit() {
    session_->source->nextInputByte = next_;
    session_->source->bytesInBuffer = left_;
  }

 private:
  static constexpr int kLengthWordBytes = 2; // the length word counts itself

  DecompressSession* session_; // owner of the source
  const uint8_t* next_;        // next unread byte of the local window
  size_t left_;                // bytes left in the local window
};

} // namespace codec
