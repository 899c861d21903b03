// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "codec/common/arith_qe_table.h"
#include "support/arith_reference.h"

namespace codec {
namespace {

// Each of the 113 reference rows is checked against the packed table entry through the four
// accessors; the reference marks an MPS switch as the integer 1.
TEST(ArithQeTable, EqualsTheReferenceTable) {
  std::vector<testsupport::ArithStateRow> rows = testsupport::readArithStateTable();
  ASSERT_EQ(rows.size(), 113u);
  for (size_t state = 0; state < rows.size(); ++state) {
    uint32_t entry = kArithQeTable[state];
    EXPECT_EQ(arithQe(entry), rows[state].qe) << state;
    EXPECT_EQ(arithNextLps(entry), rows[state].nextLps) << state;
    EXPECT_EQ(arithNextMps(entry), rows[state].nextMps) << state;
    EXPECT_EQ(arithSwitchMps(entry), rows[state].switchMps == 1) << state;
  }
}

// The fixed state points to itself on both the LPS and the MPS path and never switches the MPS, so
// its probability can never adapt.
TEST(ArithQeTable, FixedStateStaysAtOneHalf) {
  uint32_t entry = kArithQeTable[kArithFixedState];
  EXPECT_EQ(arithQe(entry), 0x5A1D);
  EXPECT_EQ(arithNextLps(entry), kArithFixedState);
  EXPECT_EQ(arithNextMps(entry), kArithFixedState);
  EXPECT_FALSE(arithSwitchMps(entry));
}

} // namespace
} // namespace codec
