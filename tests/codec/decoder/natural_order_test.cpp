// SPDX-License-Identifier: MIT
// The zig-zag tables: each n x n table visits every position of the n x n
// corner once, moving one step at a time, and ends in guard entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "codec/decoder/decompress_session.h"

namespace {

using namespace codec;

struct Table {
  int n;            // block edge
  const int* order; // its table
};

TEST(NaturalOrder, EveryTableIsAZigZagWalkWithGuards) {
  const Table tables[] = {{2, jpegNaturalOrder2}, {3, jpegNaturalOrder3}, {4, jpegNaturalOrder4},
                          {5, jpegNaturalOrder5}, {6, jpegNaturalOrder6}, {7, jpegNaturalOrder7},
                          {8, jpegNaturalOrder}};
  for (const Table& t : tables) {
    SCOPED_TRACE(t.n);
    std::set<int> seen;
    for (int k = 0; k < t.n * t.n; ++k) {
      const int row = t.order[k] / 8, col = t.order[k] % 8;
      EXPECT_LT(row, t.n);
      EXPECT_LT(col, t.n);
      seen.insert(t.order[k]);
      if (k > 0) {
        const int dr = row - t.order[k - 1] / 8, dc = col - t.order[k - 1] % 8;
        // A step right or down along an edge, or one diagonal step.
        const bool edge = (dr == 0 && dc == 1) || (dr == 1 && dc == 0);
        const bool diagonal = (dr == 1 && dc == -1) || (dr == -1 && dc == 1);
        EXPECT_TRUE(edge || diagonal) << "index " << k;
      }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(t.n * t.n));
    for (int g = 0; g < 16; ++g) EXPECT_EQ(t.order[t.n * t.n + g], 63);
  }
}

TEST(NaturalOrder, StartOfTheStandardOrder) {
  // T.81 Figure A.6, first three anti-diagonals and the last entries.
  const int head[] = {0, 1, 8, 16, 9, 2, 3, 10, 17, 24};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(jpegNaturalOrder[k], head[k]);
  EXPECT_EQ(jpegNaturalOrder[62], 62);
  EXPECT_EQ(jpegNaturalOrder[61], 55);
  const int three[] = {0, 1, 8, 16, 9, 2, 10, 17, 18};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(jpegNaturalOrder3[k], three[k]);
  EXPECT_EQ(naturalOrderForCount(9), jpegNaturalOrder3);
  EXPECT_EQ(naturalOrderForCount(10), jpegNaturalOrder);
}

} // namespace
