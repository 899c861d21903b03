// SPDX-License-Identifier: MIT
// Derived decoding tables of the Huffman decoder: code generation and checks
// (T.81 Annex C), the maxCode/valOffset tables (T.81 F.2.2.3) and the 8-bit lookahead.
#include <cstring>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/huffman_decoder_private.h"

namespace codec::huffman {

namespace {

constexpr int kMaxSymbols = 256; // symbols a HuffTable can hold

// The HuffTable of a slot, installing the T.81 Annex K table in an empty slot 0 or 1.
const HuffTable* tableForSlot(DecompressSession* session, bool isDc, int tableNo) {
  HuffTable* table = isDc ? session->dcHuffTables[tableNo] : session->acHuffTables[tableNo];
  if (table == nullptr) table = standardHuffTable(session, isDc, tableNo);
  return table;
}

// Whole-coefficient lookups for AC use: symbol, zero run and value of every
// non-zero coefficient whose code and extra bits fit in kFastAcBits, and the
// code of symbol 0 (end of block) alone, with no value.
void buildFastAc(DerivedHuffTable* derived) {
  constexpr int kExtraBits = kFastAcBits - kLookaheadBits;
  for (int look = 0; look < kFastAcSize; look++) {
    derived->fastAc[look] = 0;
    int prefix = look >> kExtraBits;
    int length = derived->lookNbits[prefix];
    if (length == 0) continue;
    int symbol = derived->lookSym[prefix];
    int size = symbol & kSizeMask;
    if (symbol == kEndOfBlock) derived->fastAc[look] = length;
    if (size == 0 || length + size > kFastAcBits) continue;
    auto extra = static_cast<uint32_t>(look >> (kFastAcBits - length - size)) & ((1u << size) - 1);
    int value = extendValue(extra, size);
    derived->fastAc[look] = value * (1 << kFastValueShift) | (symbol >> kRunShift) << kFastRunShift | (length + size);
  }
}

} // namespace

// T.81 C.1 (Figure C.1), C.2 (Figure C.2), F.2.2.3 (Figure F.15).
DerivedHuffTable* buildDerivedTable(DecompressSession* session, bool isDc, int tableNo,
                                    DerivedHuffTable* slots[kNumHuffTables]) {
  if (tableNo < 0 || tableNo >= kNumHuffTables) fatal(session, kNoHuffTable, {tableNo});
  const HuffTable* table = tableForSlot(session, isDc, tableNo);
  if (slots[tableNo] == nullptr) {
    slots[tableNo] =
        static_cast<DerivedHuffTable*>(session->memory->allocSmall(session, kPoolImage, sizeof(DerivedHuffTable)));
  }
  DerivedHuffTable* derived = slots[tableNo];
  derived->table = table;

  // Code lengths: the running total of the counts may not exceed the symbol table.
  int total = 0;
  for (int length = 1; length <= kMaxCodeLength; length++) {
    total += table->codeCounts[length];
    if (total > kMaxSymbols) fatal(session, kBadHuffTable);
  }

  // Canonical codes by increasing length; the codes of each length must fit in
  // that many bits without using the all-ones code.
  std::memset(derived->lookNbits, 0, sizeof(derived->lookNbits));
  int32_t code = 0;
  int index = 0;
  for (int length = 1; length <= kMaxCodeLength; length++) {
    int count = table->codeCounts[length];
    if (count == 0) {
      derived->maxCode[length] = -1;
      derived->valOffset[length] = 0;
    } else {
      derived->valOffset[length] = index - code;
      for (int i = 0; i < count; i++, index++, code++) {
        // The all-ones code, or one past the code space, is refused.
        if (code + 1 >= (int32_t{1} << length)) fatal(session, kBadHuffTable);
        if (length <= kLookaheadBits) {
          int shift = kLookaheadBits - length;
          int first = code << shift;
          for (int fill = 0; fill < (1 << shift); fill++) {
            derived->lookNbits[first + fill] = length;
            derived->lookSym[first + fill] = table->symbols[index];
          }
        }
      }
      derived->maxCode[length] = code - 1;
    }
    code <<= 1;
  }
  derived->maxCode[kMaxCodeLength + 1] = kMaxCodeSentinel;

  if (!isDc) buildFastAc(derived); // only AC decoding reads whole coefficients

  // DC symbols are magnitude categories (T.81 F.1.2.1).
  if (isDc) {
    for (int i = 0; i < total; i++) {
      if (table->symbols[i] > kMaxDcSymbol) fatal(session, kBadHuffTable);
    }
  }
  return derived;
}

int zigzagIndexOf(const DecompressSession* session, int row, int col) {
  int target = row * kDctSize + col;
  for (int k = 0; k <= session->limSe; k++) {
    if (session->naturalOrder[k] == target) return k;
  }
  return session->limSe;
}

} // namespace codec::huffman
