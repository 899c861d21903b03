// SPDX-License-Identifier: MIT
// Optimal Huffman tables from statistics (T.81 Annex K.2).
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "codec/common/session.h"
#include "codec/encoder/huffman_encoder_internal.h"
#include "support/huffman_harness.h"

using namespace testsupport;
using codec::huffenc::generateOptimalTable;
using codec::huffenc::kStatCount;

namespace {

// A generated table in plain vectors: entry i of codeCounts counts codes of length i + 1.
struct Generated {
  std::vector<int> codeCounts; // lengths 1..16
  std::vector<int> symbols;    // in code order
};

// Symbols not listed have count 0. A symbol listed twice keeps its last count.
Generated generate(const std::vector<std::pair<int, int64_t>>& counts) {
  EncoderSession s;
  int64_t table[kStatCount] = {};
  for (auto [symbol, count] : counts) table[symbol] = count;
  codec::HuffTable out{};
  // sentTable is set beforehand so the check after the call shows that generation clears it.
  out.sentTable = true;
  generateOptimalTable(&s.session, &out, table);
  EXPECT_FALSE(out.sentTable);
  Generated g;
  int total = 0;
  for (int l = 1; l <= 16; ++l) {
    g.codeCounts.push_back(out.codeCounts[l]);
    total += out.codeCounts[l];
  }
  // The first total entries of symbols are the symbols that received codes, in code order.
  g.symbols.assign(out.symbols, out.symbols + total);
  return g;
}

// Sum of 2^(16 - length) over all codes: below 65536 when the all-ones code is free.
int64_t kraftSum(const Generated& g) {
  // A length-l code takes 2^(16 - l) of the 65536 leaves. Lengths 1, 2 and 3 sum to 32768 + 16384
  // + 8192 = 57344.
  int64_t sum = 0;
  for (int l = 1; l <= 16; ++l) sum += static_cast<int64_t>(g.codeCounts[l - 1]) << (16 - l);
  return sum;
}

TEST(HuffmanOptimizeTest, ThreeSymbolsGetLengthsOneTwoThree) {
  // A plain Huffman code would give lengths 1, 2 and 2 here. The result 1, 2, 3 leaves code 111
  // unused, so no real symbol gets the all-ones code.
  const Generated g = generate({{0x00, 100}, {0x01, 50}, {0x11, 10}});
  EXPECT_EQ(g.codeCounts, (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(g.symbols, (std::vector<int>{0x00, 0x01, 0x11}));
  EXPECT_EQ(kraftSum(g), 65536 - 8192); // codes 0, 10, 110; 111 unused
}

TEST(HuffmanOptimizeTest, EqualCountsInIncreasingSymbolOrder) {
  // Symbols with equal counts are listed in increasing symbol value after the more frequent 0x02.
  const Generated g = generate({{0x31, 7}, {0x05, 7}, {0x20, 7}, {0x02, 40}});
  ASSERT_EQ(g.symbols.size(), 4u);
  EXPECT_EQ(g.symbols, (std::vector<int>{0x02, 0x05, 0x20, 0x31}));
}

TEST(HuffmanOptimizeTest, SingleSymbolGetsOneBitCode) {
  // Even one symbol gets a 1-bit code, 0, with 1 left unused.
  const Generated g = generate({{0x00, 12345}});
  EXPECT_EQ(g.codeCounts[0], 1);
  EXPECT_EQ(g.symbols, (std::vector<int>{0x00}));
}

TEST(HuffmanOptimizeTest, SkewedCountsAreLimitedToSixteenBits) {
  // Fibonacci-like counts make the unlimited code 30+ bits deep.
  std::vector<std::pair<int, int64_t>> counts;
  int64_t a = 1, b = 1;
  // The counts grow like Fibonacci numbers, so symbol 39 has the largest count.
  for (int s = 0; s < 40; ++s) {
    counts.emplace_back(s, a);
    const int64_t next = a + b;
    a = b;
    b = next;
  }
  const Generated g = generate(counts);
  EXPECT_EQ(g.symbols.size(), 40u);
  EXPECT_LT(kraftSum(g), 65536);
  // Entry 15 counts codes of length 16, so the length limit is actually reached.
  EXPECT_GT(g.codeCounts[15], 0);
  EXPECT_EQ(g.symbols.front(), 39); // most frequent first
}

TEST(HuffmanOptimizeTest, AllSymbolsUsed) {
  std::vector<std::pair<int, int64_t>> counts;
  // All 256 symbols have counts from 1 to 5, and every one must still receive a code.
  for (int s = 0; s < 256; ++s) counts.emplace_back(s, 1 + s % 5);
  const Generated g = generate(counts);
  EXPECT_EQ(g.symbols.size(), 256u);
  EXPECT_LT(kraftSum(g), 65536);
}

TEST(HuffmanOptimizeTest, OptimizedDataNeverLongerThanStandardOnRealisticBlocks) {
  // Blocks with typical statistics: large low-frequency values, sparse high ones.
  std::mt19937 rng(7);
  std::vector<codec::CoefBlock> blocks(600);
  const std::vector<int> order = zigzagOrder(8);
  for (auto& block : blocks) {
    std::memset(block, 0, sizeof block);
    block[0] = static_cast<codec::Coef>(std::normal_distribution<double>(0, 60)(rng));
    for (int k = 1; k < 64; ++k) {
      // The spread falls with the zig-zag index, so low frequencies are large and high ones mostly
      // round to 0.
      const double spread = 40.0 / (1 + k);
      block[order[k]] = static_cast<codec::Coef>(std::lround(std::normal_distribution<double>(0, spread)(rng)));
    }
  }
  std::vector<std::vector<codec::CoefBlock*>> mcus;
  for (auto& b : blocks) mcus.push_back({&b});
  HuffmanHarness standard;
  HuffmanHarness optimized;
  const size_t standardSize = standard.encode(mcus).size();
  const size_t optimizedSize = optimized.encode(mcus, true).size();
  // Strictly smaller output: on these statistics the optimized tables must beat the standard ones.
  EXPECT_LT(optimizedSize, standardSize);
  for (const codec::HuffTable* table : {optimized.session.dcHuffTables[0], optimized.session.acHuffTables[0]}) {
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->sentTable);
  }
}

} // namespace
