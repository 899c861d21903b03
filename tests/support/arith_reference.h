// SPDX-License-Identifier: MIT
// Readers of the T.81 arithmetic-coder reference files in tests/data.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// One row of T.81 Table D.2.
struct ArithStateRow {
  int qe;        // probability estimate
  int nextLps;   // state after a less probable symbol
  int nextMps;   // state after a more probable symbol
  int switchMps; // 1: the MPS sense flips on an LPS
};

// tests/data/arithmetic-coder-table.txt, indexed by state.
std::vector<ArithStateRow> readArithStateTable();

// tests/data/arithmetic-coder-test-vector.txt (T.81 K.4.1).
struct ArithTestVector {
  std::vector<int> decisions; // the 256 binary decisions, in order
  std::vector<uint8_t> coded; // the entropy-coded bytes they give
};
ArithTestVector readArithTestVector();

} // namespace testsupport
