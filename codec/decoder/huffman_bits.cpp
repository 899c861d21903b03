// SPDX-License-Identifier: MIT
// Bit input of the Huffman decoder: the bit buffer and its refill with byte
// unstuffing and marker detection (T.81 F.2.2.5, B.1.1.5), slow code search
// (T.81 F.2.2.3, Figure F.16), restart intervals (T.81 F.2.2.4), and the
// commit of one MCU's state.
#include <bit>
#include <cstring>

#include "codec/common/error_manager.h"
#include "codec/decoder/huffman_decoder_private.h"

namespace codec::huffman {

namespace {

constexpr int kMarkerPrefix = 0xFF;                   // first byte of a marker or a stuffed 0xFF
constexpr int kStuffedZero = 0x00;                    // 0xFF 0x00 stands for the data byte 0xFF
constexpr int kWordBytes = 8;                         // bytes taken by one bulk refill
constexpr uint64_t kLowBits = 0x0101010101010101ULL;  // 0x01 in every byte
constexpr uint64_t kHighBits = 0x8080808080808080ULL; // 0x80 in every byte

// True when some byte of the word is 0xFF.
inline bool hasMarkerByte(uint64_t word) {
  uint64_t inverted = ~word;
  return ((inverted - kLowBits) & ~inverted & kHighBits) != 0;
}

// Eight bytes as a big-endian number.
inline uint64_t loadBigEndian(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// Next source byte into `byte`; false when the source suspends.
inline bool nextByte(DecompressSession* session, McuState& st, int& byte) {
  if (st.bytesLeft == 0) {
    DataSource* source = session->source;
    if (!source->fillInputBuffer(session)) return false;
    st.nextByte = source->nextInputByte;
    st.bytesLeft = source->bytesInBuffer;
    if (st.bytesLeft == 0) return false;
  }
  byte = *st.nextByte++;
  st.bytesLeft--;
  return true;
}

// Real data bits in a buffer (padding excluded).
inline int realBits(int bitsLeft, int padBits) { return bitsLeft > padBits ? bitsLeft - padBits : 0; }

} // namespace

void loadState(DecompressSession* session, McuState& st) {
  const HuffmanDecoder* d = decoderOf(session);
  st.nextByte = session->source->nextInputByte;
  st.bytesLeft = session->source->bytesInBuffer;
  st.buffer = d->getBuffer;
  st.bitsLeft = d->bitsLeft;
  st.padBits = d->padBits;
  st.eobRun = d->eobRun;
  for (int ci = 0; ci < kMaxCompsInScan; ci++) st.lastDcVal[ci] = d->lastDcVal[ci];
}

void commitState(DecompressSession* session, const McuState& st) {
  HuffmanDecoder* d = decoderOf(session);
  session->source->nextInputByte = st.nextByte;
  session->source->bytesInBuffer = st.bytesLeft;
  d->getBuffer = st.buffer;
  d->bitsLeft = st.bitsLeft;
  d->padBits = st.padBits;
  d->eobRun = st.eobRun;
  for (int ci = 0; ci < kMaxCompsInScan; ci++) d->lastDcVal[ci] = st.lastDcVal[ci];
}

// T.81 F.2.2.5: bytes enter the buffer with 0xFF 0x00 unstuffed; a marker ends
// the segment's data, after which the buffer is padded with zero bits.
bool fillBits(DecompressSession* session, McuState& st, int need) {
  while (st.bitsLeft <= kFillLimit) {
    if (session->unreadMarker != 0) {
      st.padBits += kBufferBits - st.bitsLeft;
      st.bitsLeft = kBufferBits;
      break;
    }
    // Bulk path: whole bytes from a stretch of the buffer holding no 0xFF.
    if (st.bytesLeft >= kWordBytes) {
      uint64_t word = loadBigEndian(st.nextByte);
      if (!hasMarkerByte(word)) {
        int taken = (kBufferBits - st.bitsLeft) / 8;
        uint64_t kept = taken == kWordBytes ? word : word & ~(~uint64_t{0} >> (8 * taken));
        st.buffer |= kept >> st.bitsLeft;
        st.bitsLeft += 8 * taken;
        st.nextByte += taken;
        st.bytesLeft -= static_cast<size_t>(taken);
        continue;
      }
    }
    int byte;
    if (!nextByte(session, st, byte)) return st.bitsLeft >= need;
    if (byte == kMarkerPrefix) {
      // Fill bytes 0xFF may precede the byte that decides (B.1.1.2).
      do {
        if (!nextByte(session, st, byte)) return false;
      } while (byte == kMarkerPrefix);
      if (byte == kStuffedZero) {
        byte = kMarkerPrefix;
      } else {
        session->unreadMarker = byte;
        continue;
      }
    }
    st.buffer |= static_cast<uint64_t>(byte) << (kFillLimit - st.bitsLeft);
    st.bitsLeft += 8;
  }
  return true;
}

// T.81 F.2.2.3 (Figure F.16), from length 9 on.
int decodeSlow(DecompressSession* session, McuState& st, const DerivedHuffTable* table) {
  int length = kLookaheadBits + 1;
  auto code = static_cast<int32_t>(st.buffer >> (kBufferBits - length));
  while (code > table->maxCode[length]) {
    length++;
    code = static_cast<int32_t>(st.buffer >> (kBufferBits - length));
  }
  st.buffer <<= length;
  st.bitsLeft -= length;
  if (length > kMaxCodeLength) {
    warn(session, kWarnHuffBadCode);
    return 0;
  }
  return table->table->symbols[(code + table->valOffset[length]) & kSymbolIndexMask];
}

void discardBuffer(DecompressSession* session) {
  HuffmanDecoder* d = decoderOf(session);
  session->markerReader->discardedBytes += static_cast<uint32_t>(realBits(d->bitsLeft, d->padBits) / 8);
  d->getBuffer = 0;
  d->bitsLeft = 0;
  d->padBits = 0;
}

// T.81 F.2.2.4: at the end of a restart interval the rest of the buffer is
// dropped, the marker is read, and the predictors start again.
static bool processRestart(DecompressSession* session) {
  HuffmanDecoder* d = decoderOf(session);
  discardBuffer(session);
  if (!session->markerReader->readRestartMarker(session)) return false;
  for (int ci = 0; ci < session->compsInScan; ci++) d->lastDcVal[ci] = 0;
  d->eobRun = 0;
  d->restartsToGo = session->restartInterval;
  // A marker left in place by restart recovery makes the next interval empty.
  if (session->unreadMarker == 0) d->insufficientData = false;
  return true;
}

bool beginMcu(DecompressSession* session) {
  HuffmanDecoder* d = decoderOf(session);
  if (session->restartInterval != 0 && d->restartsToGo == 0) return processRestart(session);
  return true;
}

void notePastData(DecompressSession* session, McuState& st) {
  HuffmanDecoder* d = decoderOf(session);
  if (!d->insufficientData) warn(session, kWarnHitMarker);
  d->insufficientData = true;
  st.padBits = st.bitsLeft;
}

void endMcu(DecompressSession* session, McuState& st) {
  notePadding(session, st);
  commitState(session, st);
  if (session->restartInterval != 0) decoderOf(session)->restartsToGo--;
}

} // namespace codec::huffman
