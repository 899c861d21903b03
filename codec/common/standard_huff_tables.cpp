// SPDX-License-Identifier: MIT
// The standard Huffman tables of ITU-T T.81 Annex K.3 (Tables K.3 to K.6).
#include <cstring>

#include "codec/common/memory_manager.h"
#include "codec/common/session.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_session.h"

namespace codec {
namespace {

constexpr int kMaxCodeLength = 16; // T.81 C: code lengths 1..16
constexpr int kMaxSymbols = 256;   // symbols a table can hold
constexpr int kRunShift = 4;       // AC symbol: run of zeros in the high nibble
constexpr int kMaxAcSize = 10;     // AC symbol: magnitude category 1..10 (8-bit data)
constexpr int kDcSymbols = 12;     // DC symbols: categories 0..11
constexpr int kAcSymbols = 162;    // AC symbols: EOB, ZRL and 16 x 10 run/size pairs

// One standard table: code counts per length, the symbols listed
// explicitly for the short codes, and the rule that every remaining symbol
// of the alphabet follows in ascending order (true of all four tables).
struct StandardTable {
  uint8_t codeCounts[kMaxCodeLength + 1]; // [k] = codes of length k
  int listedCount;                        // symbols given explicitly
  uint8_t listed[48];                     // in order of increasing code length
  bool isDc;                              // alphabet: 0..11, or the AC run/size symbols
};

// T.81 Table K.3 (DC luminance), K.4 (DC chrominance), K.5 (AC luminance), K.6 (AC chrominance).
const StandardTable kDcLuminance = {{0, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, 0, {}, true};
const StandardTable kDcChrominance = {{0, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, 0, {}, true};
const StandardTable kAcLuminance = {
    {0, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
    37,
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14,
     0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82},
    false};
const StandardTable kAcChrominance = {
    {0, 0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    43,
    {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
     0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
     0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1},
    false};

// The symbols of a table's alphabet in ascending order.
int alphabet(bool isDc, uint8_t* out) {
  int n = 0;
  if (isDc) {
    for (int s = 0; s < kDcSymbols; ++s) out[n++] = static_cast<uint8_t>(s);
    return n;
  }
  for (int run = 0; run < 16; ++run) {
    if (run == 0) out[n++] = 0x00;  // EOB
    if (run == 15) out[n++] = 0xf0; // ZRL
    for (int size = 1; size <= kMaxAcSize; ++size) out[n++] = static_cast<uint8_t>(run << kRunShift | size);
  }
  return n;
}

// The table's symbols in order of increasing code length.
void expandSymbols(const StandardTable& t, uint8_t* symbols) {
  uint8_t all[kAcSymbols];
  int count = alphabet(t.isDc, all);
  bool taken[kMaxSymbols] = {};
  int n = 0;
  for (int i = 0; i < t.listedCount; ++i) {
    symbols[n++] = t.listed[i];
    taken[t.listed[i]] = true;
  }
  for (int i = 0; i < count; ++i)
    if (!taken[all[i]]) symbols[n++] = all[i];
}

} // namespace

HuffTable* standardHuffTable(SessionCommon* session, bool isDc, int tableNo) {
  const StandardTable* standard = nullptr;
  if (tableNo == 0)
    standard = isDc ? &kDcLuminance : &kAcLuminance;
  else if (tableNo == 1)
    standard = isDc ? &kDcChrominance : &kAcChrominance;
  else
    fatal(session, kNoHuffTable, {tableNo});

  HuffTable** slots = nullptr;
  if (session->isDecoder) {
    auto* d = static_cast<DecompressSession*>(session);
    slots = isDc ? d->dcHuffTables : d->acHuffTables;
  } else {
    auto* c = static_cast<CompressSession*>(session);
    slots = isDc ? c->dcHuffTables : c->acHuffTables;
  }
  HuffTable*& table = slots[tableNo];
  if (table == nullptr) table = allocHuffTable(session);

  std::memcpy(table->codeCounts, standard->codeCounts, sizeof table->codeCounts);
  int symbolCount = 0;
  for (int k = 1; k <= kMaxCodeLength; ++k) symbolCount += standard->codeCounts[k];
  if (symbolCount > kMaxSymbols) fatal(session, kBadHuffTable);
  uint8_t symbols[kMaxSymbols] = {};
  expandSymbols(*standard, symbols);
  std::memcpy(table->symbols, symbols, symbolCount);
  table->sentTable = false;
  return table;
}

} // namespace codec
