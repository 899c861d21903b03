// SPDX-License-Identifier: MIT
// Optimal Huffman tables from symbol statistics (T.81 Annex K.2).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <iterator>
#include <numeric>

#include "codec/encoder/huffman_encoder_internal.h"

namespace codec::huffenc {
namespace {

constexpr int kPseudoSymbol = kNumSymbols; // reserves the all-ones code
constexpr int kMaxRawLength = 32;          // longest length before limiting
constexpr int kNoSymbol = -1;              // end of a chain, or none found

// The symbol with the smallest non-zero count, the highest number among
// equal counts, other than `except` (T.81 Figure K.1).
int smallestCount(const int64_t* counts, int except) {
  int found = kNoSymbol;
  int64_t best = std::numeric_limits<int64_t>::max();
  for (int symbol = 0; symbol < kStatCount; ++symbol) {
    if (counts[symbol] != 0 && counts[symbol] <= best && symbol != except) {
      best = counts[symbol];
      found = symbol;
    }
  }
  return found;
}

// Code lengths of all symbols by repeated merging of the two rarest (Figure K.1).
void computeCodeLengths(CompressSession* session, int64_t* counts, int* codeLength) {
  int chain[kStatCount]; // next symbol in the same merged tree, or kNoSymbol
  std::fill(chain, chain + kStatCount, kNoSymbol);
  std::fill(codeLength, codeLength + kStatCount, 0);
  for (;;) {
    int c1 = smallestCount(counts, kNoSymbol);
    int c2 = smallestCount(counts, c1);
    if (c2 == kNoSymbol) break;
    counts[c1] += counts[c2];
    counts[c2] = 0;
    ++codeLength[c1];
    while (chain[c1] != kNoSymbol) {
      c1 = chain[c1];
      ++codeLength[c1];
    }
    chain[c1] = c2;
    ++codeLength[c2];
    while (chain[c2] != kNoSymbol) {
      c2 = chain[c2];
      ++codeLength[c2];
    }
  }
  for (int symbol = 0; symbol < kStatCount; ++symbol)
    if (codeLength[symbol] > kMaxRawLength) fatal(session, kHuffCleanCodeSize);
}

// Moves codes longer than 16 bits up the tree (Figure K.3) and drops the
// pseudo-symbol's code from the longest remaining length.
void limitCodeLengths(CompressSession* session, int* lengthCounts) {
  for (int i = kMaxRawLength; i > kMaxCodeLength; --i) {
    while (lengthCounts[i] > 0) {
      int j = i - 2;
      while (j > 0 && lengthCounts[j] == 0) --j;
      if (j == 0) fatal(session, kHuffCleanCodeSize);
      lengthCounts[i] -= 2;
      lengthCounts[i - 1] += 1;
      lengthCounts[j + 1] += 2;
      lengthCounts[j] -= 1;
    }
  }
  int longest = kMaxCodeLength;
  while (longest > 0 && lengthCounts[longest] == 0) --longest;
  if (longest > 0) --lengthCounts[longest];
}

} // namespace

void generateOptimalTable(CompressSession* session, HuffTable* table, int64_t* counts) {
  counts[kPseudoSymbol] = 1;

  // Real symbols by decreasing count, then increasing value: the most
  // frequent symbol takes the first (shortest) code.
  int order[kNumSymbols];
  std::iota(order, order + kNumSymbols, 0);
  int* used = std::stable_partition(order, order + kNumSymbols, [&](int s) { return counts[s] != 0; });
  std::stable_sort(order, used, [&](int a, int b) { return counts[a] > counts[b]; });

  int codeLength[kStatCount];
  computeCodeLengths(session, counts, codeLength);
  int lengthCounts[kMaxRawLength + 1] = {};
  for (int symbol = 0; symbol < kStatCount; ++symbol)
    if (codeLength[symbol] > 0) ++lengthCounts[codeLength[symbol]];
  limitCodeLengths(session, lengthCounts);

  table->codeCounts[0] = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length)
    table->codeCounts[length] = static_cast<uint8_t>(lengthCounts[length]);
  std::fill(std::begin(table->symbols), std::end(table->symbols), uint8_t{0});
  for (int i = 0; order + i != used; ++i) table->symbols[i] = static_cast<uint8_t>(order[i]);
  table->sentTable = false;
}

} // namespace codec::huffenc
