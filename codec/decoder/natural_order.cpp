// SPDX-License-Identifier: MIT
// Zig-zag to natural-position tables for DCT block sizes 1..16 (T.81 A.3.6,
// Figure A.6), generated at compile time from one description of the zig-zag
// walk. Positions are given as row*8+column, the layout of a 64-coefficient
// block; every table ends with 16 guard entries of 63 so that a corrupt run
// length cannot index past it.
#include <cstddef>
#include <utility>

#include "codec/decoder/decompress_session.h"

namespace codec {
namespace {

constexpr int kGuardEntries = 16;             // trailing entries of 63
constexpr int kGuardPosition = kDctSize2 - 1; // position stored in the guard

// Position (row*8+column) of zig-zag index k in an n x n block, or the guard
// position once k is past the block. Anti-diagonal d = row+column is walked
// downwards (row rising) when d is odd and upwards when d is even.
constexpr int zigzagPosition(int n, int k) {
  if (k >= n * n) return kGuardPosition;
  for (int d = 0; d <= 2 * (n - 1); ++d) {
    int first = d < n ? 0 : d - (n - 1); // smallest row on this diagonal
    int last = d < n ? d : n - 1;        // largest row on this diagonal
    int length = last - first + 1;
    if (k < length) {
      int row = (d % 2 == 1) ? first + k : last - k;
      return row * kDctSize + (d - row);
    }
    k -= length;
  }
  return kGuardPosition;
}

// The whole table of an n x n block as a static array of n*n+16 entries.
template <int N, typename Indexes>
struct OrderTable;
template <int N, std::size_t... K>
struct OrderTable<N, std::index_sequence<K...>> {
  static constexpr int values[sizeof...(K)] = {zigzagPosition(N, static_cast<int>(K))...};
};
template <int N>
using Order = OrderTable<N, std::make_index_sequence<N * N + kGuardEntries>>;

static_assert(Order<2>::values[3] == 9 && Order<2>::values[4] == kGuardPosition);
static_assert(Order<3>::values[4] == 9 && Order<3>::values[6] == 10 && Order<3>::values[8] == 18);
static_assert(Order<8>::values[8] == 17 && Order<8>::values[10] == 32 && Order<8>::values[63] == 63 &&
              Order<8>::values[79] == 63);

} // namespace

const int (&jpegNaturalOrder)[kDctSize2 + 16] = Order<8>::values;
const int (&jpegNaturalOrder2)[2 * 2 + 16] = Order<2>::values;
const int (&jpegNaturalOrder3)[3 * 3 + 16] = Order<3>::values;
const int (&jpegNaturalOrder4)[4 * 4 + 16] = Order<4>::values;
const int (&jpegNaturalOrder5)[5 * 5 + 16] = Order<5>::values;
const int (&jpegNaturalOrder6)[6 * 6 + 16] = Order<6>::values;
const int (&jpegNaturalOrder7)[7 * 7 + 16] = Order<7>::values;

// Table for a block whose coefficients arrive as `valueCount` zig-zag values:
// n*n values for n = 2..7 use the n x n order, anything else the 8x8 order.
const int* naturalOrderForCount(int valueCount) {
  switch (valueCount) {
    case 2 * 2: return jpegNaturalOrder2;
    case 3 * 3: return jpegNaturalOrder3;
    case 4 * 4: return jpegNaturalOrder4;
    case 5 * 5: return jpegNaturalOrder5;
    case 6 * 6: return jpegNaturalOrder6;
    case 7 * 7: return jpegNaturalOrder7;
    default: return jpegNaturalOrder;
  }
}

} // namespace codec
