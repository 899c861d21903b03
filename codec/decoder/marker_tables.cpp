// SPDX-License-Identifier: MIT
// Table-specification segments: Huffman tables (T.81 B.2.4.2), quantization
// tables (T.81 B.2.4.1) and arithmetic conditioning (T.81 B.2.4.3). Tables
// live in the permanent pool and are overwritten in place by later segments.
#include <cstring>

#include "codec/decoder/marker_input.h"
#include "codec/decoder/marker_segments.h"

namespace codec {
namespace {

constexpr int kHuffCountBytes = 16;  // L1..L16
constexpr int kMaxHuffSymbols = 256; // symbols one table can hold
constexpr int kAcClassBit = 0x10;    // Tc = 1 in the Tc|Th byte
constexpr int kDacAcFirst = 16;      // DAC Tc|Tb 16..31 address AC tables
constexpr int kDacIndexCount = 32;   // DAC indexes 0..31
constexpr int kValuesPerTraceLine = 8;

} // namespace

bool readDht(DecompressSession* session) {
  MarkerInput in(session);
  int length = 0;
  if (!in.segmentLength(length)) return false;
  while (length > kHuffCountBytes) {
    int index = 0;
    if (!in.byte(index)) return false;
    trace(session, 1, kTraceDht, {index});
    int counts[kHuffCountBytes + 1] = {0};
    int total = 0;
    for (int k = 1; k <= kHuffCountBytes; ++k) {
      if (!in.byte(counts[k])) return false;
      total += counts[k];
    }
    length -= 1 + kHuffCountBytes;
    trace(session, 2, kTraceHuffBits,
          {counts[1], counts[2], counts[3], counts[4], counts[5], counts[6], counts[7], counts[8]});
    trace(session, 2, kTraceHuffBits,
          {counts[9], counts[10], counts[11], counts[12], counts[13], counts[14], counts[15], counts[16]});
    if (total > kMaxHuffSymbols || total > length) fatal(session, kBadHuffTable);
    uint8_t symbols[kMaxHuffSymbols] = {0};
    for (int i = 0; i < total; ++i) {
      int symbol = 0;
      if (!in.byte(symbol)) return false;
      symbols[i] = static_cast<uint8_t>(symbol);
    }
    length -= total;

    HuffTable** slot = nullptr;
    if (index & kAcClassBit) {
      index -= kAcClassBit;
      if (index >= 0 && index < kNumHuffTables) slot = &session->acHuffTables[index];
    } else if (index < kNumHuffTables) {
      slot = &session->dcHuffTables[index];
    }
    if (slot == nullptr) fatal(session, kDhtIndex, {index});
    if (*slot == nullptr) *slot = allocHuffTable(session);
    HuffTable* table = *slot;
    table->codeCounts[0] = 0;
    for (int k = 1; k <= kHuffCountBytes; ++k) table->codeCounts[k] = static_cast<uint8_t>(counts[k]);
    std::memcpy(table->symbols, symbols, sizeof(table->symbols));
  }
  if (length != 0) fatal(session, kBadLength);
  in.commit();
  return true;
}

// A table shorter than a full one (fewer than 64 values) is read as the
// zig-zag head of an n x n block when it has n*n values; missing steps are 1.
bool readDqt(DecompressSession* session) {
  MarkerInput in(session);
  int length = 0;
  if (!in.segmentLength(length)) return false;
  while (length > 0) {
    int spec = 0;
    if (!in.byte(spec)) return false;
    length--;
    const int precision = spec >> 4; // Pq: non-zero means 16-bit steps
    const int index = spec & 0x0F;   // Tq
    trace(session, 1, kTraceDqt, {index, precision});
    if (index >= kNumQuantTables) fatal(session, kDqtIndex, {index});
    if (session->quantTables[index] == nullptr) session->quantTables[index] = allocQuantTable(session);
    QuantTable* table = session->quantTables[index];

    const int bytesPerValue = precision ? 2 : 1;
    int count = kDctSize2;
    if (length < kDctSize2 * bytesPerValue) {
      for (uint16_t& q : table->quantValues) q = 1;
      count = length / bytesPerValue;
    }
    const int* order = naturalOrderForCount(count);
    for (int i = 0; i < count; ++i) {
      int value = 0;
      if (!(precision ? in.word(value) : in.byte(value))) return false;
      table->quantValues[order[i]] = static_cast<uint16_t>(value);
    }
    length -= count * bytesPerValue;

    if (session->errorManager->traceLevel >= 2) {
      const uint16_t* q = table->quantValues;
      for (int row = 0; row < kDctSize2; row += kValuesPerTraceLine) {
        trace(session, 2, kTraceQuantVals,
              {q[row], q[row + 1], q[row + 2], q[row + 3], q[row + 4], q[row + 5], q[row + 6], q[row + 7]});
      }
    }
  }
  if (length != 0) fatal(session, kBadLength);
  in.commit();
  return true;
}

bool readDac(DecompressSession* session) {
  MarkerInput in(session);
  int length = 0;
  if (!in.segmentLength(length)) return false;
  while (length > 0) {
    if (length < 2) fatal(session, kBadLength); // a pair cut in half
    int index = 0, value = 0;
    if (!in.byte(index) || !in.byte(value)) return false;
    length -= 2;
    trace(session, 1, kTraceDac, {index, value});
    if (index >= kDacIndexCount) fatal(session, kDacIndex, {index});
    if (index >= kDacAcFirst) {
      session->arithAcK[index - kDacAcFirst] = static_cast<uint8_t>(value);
    } else {
      const int lower = value & 0x0F; // L
      const int upper = value >> 4;   // U
      if (upper < lower) fatal(session, kDacValue, {value});
      session->arithDcL[index] = static_cast<uint8_t>(lower);
      session->arithDcU[index] = static_cast<uint8_t>(upper);
    }
  }
  if (length != 0) fatal(session, kBadLength);
  in.commit();
  return true;
}

} // namespace codec
