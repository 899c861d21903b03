// SPDX-License-Identifier: MIT
// Code tables of the Huffman encoder: the code and length of every symbol
// of a DHT table (T.81 Annex C, Figures C.1 to C.3).
#include <cstring>

#include "codec/common/memory_manager.h"
#include "codec/encoder/huffman_encoder_internal.h"

namespace codec::huffenc {

void makeDerivedTable(CompressSession* session, bool isDc, int slot, DerivedHuffTable** derived) {
  if (slot < 0 || slot >= kNumHuffTables) fatal(session, kNoHuffTable, {slot});
  HuffTable* table = isDc ? session->dcHuffTables[slot] : session->acHuffTables[slot];
  if (table == nullptr) table = standardHuffTable(session, isDc, slot);

  if (*derived == nullptr)
    *derived =
        static_cast<DerivedHuffTable*>(session->memory->allocSmall(session, kPoolImage, sizeof(DerivedHuffTable)));
  DerivedHuffTable* out = *derived;
  std::memset(out->size, 0, sizeof out->size);

  // Figure C.1: the number of codes of each length.
  int symbolCount = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) symbolCount += table->codeCounts[length];
  if (symbolCount > kNumSymbols) fatal(session, kBadHuffTable);

  // Figures C.2 and C.3: canonical codes in order of length; the all-ones
  // code of a length must stay unused.
  const int maxSymbol = isDc ? kMaxDcSymbol : kNumSymbols - 1;
  uint32_t code = 0;
  int position = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) {
    for (int i = 0; i < table->codeCounts[length]; ++i, ++position, ++code) {
      const int symbol = table->symbols[position];
      if (symbol > maxSymbol || out->size[symbol] != 0) fatal(session, kBadHuffTable);
      out->code[symbol] = code;
      out->size[symbol] = static_cast<uint8_t>(length);
    }
    if (code >= (uint32_t{1} << length)) fatal(session, kBadHuffTable);
    code <<= 1;
  }
}

} // namespace codec::huffenc
