// SPDX-License-Identifier: MIT
// Bit output of the Huffman encoder: a 64-bit accumulator that leaves in
// 32-bit words, byte stuffing and padding (T.81 F.1.2.3, B.1.1.5).
#pragma once

#include <bit>
#include <cstdint>

#include "codec/encoder/huffman_encoder_internal.h"

namespace codec::huffenc {

constexpr int kWordBits = 32;           // bits leaving the accumulator at once
constexpr uint8_t kStuffedByte = 0x00;  // follows every 0xFF data byte
constexpr uint8_t kMarkerPrefix = 0xFF; // first byte of every marker
constexpr uint32_t kPadBits = 0x7F;     // 1-bits that fill the last byte
constexpr int kPadBitCount = 7;

// Magnitude category of a value: the number of bits of |v| (T.81 F.1.2.1).
inline int magnitudeCategory(int value) {
  const int sign = value >> 31;
  return std::bit_width(static_cast<unsigned>((value ^ sign) - sign));
}

// The `category` low bits that follow a category symbol: v, or v - 1 when negative.
inline uint32_t magnitudeBits(int value, int category) {
  return static_cast<uint32_t>(value + (value >> 31)) & ((1u << category) - 1);
}

// Stores one byte as it is; empties the window when it becomes full.
inline bool emitRawByte(CompressSession* session, BitSink& sink, uint8_t byte) {
  *sink.next++ = byte;
  if (--sink.free == 0) {
    DataDestination* dest = session->destination;
    if (!dest->emptyOutputBuffer(session)) return false;
    sink.next = dest->nextOutputByte;
    sink.free = dest->freeInBuffer;
  }
  return true;
}

// Stores one data byte, stuffing a zero byte after 0xFF.
inline bool emitDataByte(CompressSession* session, BitSink& sink, uint8_t byte) {
  if (!emitRawByte(session, sink, byte)) return false;
  return byte != kMarkerPrefix || emitRawByte(session, sink, kStuffedByte);
}

// True when any byte of the word is 0xFF (exact zero-byte test on the complement).
inline bool hasMarkerPrefixByte(uint32_t word) {
  const uint32_t inverted = ~word;
  return ((inverted - 0x01010101u) & ~inverted & 0x80808080u) != 0;
}

// Sends a word byte by byte, with stuffing and window changes.
[[gnu::noinline]] inline bool drainWordSlowly(CompressSession* session, BitSink& sink, uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8)
    if (!emitDataByte(session, sink, static_cast<uint8_t>(word >> shift))) return false;
  return true;
}

// Sends the oldest 32 pending bits.
[[gnu::always_inline]] inline bool drainWord(CompressSession* session, BitSink& sink) {
  sink.count -= kWordBits;
  const auto word = static_cast<uint32_t>(sink.bits >> sink.count);
  if (sink.free <= 4 || hasMarkerPrefixByte(word)) return drainWordSlowly(session, sink, word);
  sink.next[0] = static_cast<uint8_t>(word >> 24);
  sink.next[1] = static_cast<uint8_t>(word >> 16);
  sink.next[2] = static_cast<uint8_t>(word >> 8);
  sink.next[3] = static_cast<uint8_t>(word);
  sink.next += 4;
  sink.free -= 4;
  return true;
}

// Appends `size` (1..32) bits; `value` must have no bits above them.
[[gnu::always_inline]] inline bool putBits(CompressSession* session, BitSink& sink, uint32_t value, int size) {
  sink.bits = (sink.bits << size) | value;
  sink.count += size;
  return sink.count < kWordBits || drainWord(session, sink);
}

// Pads the pending bits with 1-bits to a byte boundary and sends them.
inline bool flushBits(CompressSession* session, BitSink& sink) {
  if (!putBits(session, sink, kPadBits, kPadBitCount)) return false;
  while (sink.count >= 8) {
    sink.count -= 8;
    if (!emitDataByte(session, sink, static_cast<uint8_t>(sink.bits >> sink.count))) return false;
  }
  sink.bits = 0;
  sink.count = 0;
  return true;
}

// Flushes the bits and writes marker RSTn (T.81 F.1.2.3 byte stuffing does not apply).
inline bool emitRestart(CompressSession* session, BitSink& sink, int restartNum) {
  return flushBits(session, sink) && emitRawByte(session, sink, kMarkerPrefix) &&
         emitRawByte(session, sink, static_cast<uint8_t>(kMarkerRst0 + restartNum));
}

// Takes the destination's window into the sink.
inline void loadWindow(CompressSession* session, BitSink& sink) {
  sink.next = session->destination->nextOutputByte;
  sink.free = session->destination->freeInBuffer;
}

// Gives the sink's window back to the destination.
inline void storeWindow(CompressSession* session, const BitSink& sink) {
  session->destination->nextOutputByte = sink.next;
  session->destination->freeInBuffer = sink.free;
}

} // namespace codec::huffenc
