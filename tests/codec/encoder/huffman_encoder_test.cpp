// SPDX-License-Identifier: MIT
// Sequential Huffman encoding against hand-computed bit strings.
#include <gtest/gtest.h>

#include <cstring>

#include "codec/common/session.h"
#include "support/huffman_harness.h"

using namespace testsupport;
using codec::CoefBlock;

namespace {

// Standard luminance codes used below (T.81 Tables K.3 and K.5).
const char* const kDc[] = {"00",   "010",   "011",    "100",     "101",      "110",
                           "1110", "11110", "111110", "1111110", "11111110", "111111110"};
const char* const kEob = "1010";
const char* const kZrl = "11111111001";
const char* const kAc01 = "00"; // run 0, category 1

// Every coefficient starts at 0, so only the entries a test sets are non-zero and all others code
// as zero runs or EOB.
struct Blocks {
  explicit Blocks(size_t n) : storage(n) { std::memset(storage.data(), 0, n * sizeof(CoefBlock)); }
  CoefBlock& operator[](size_t i) { return storage[i]; }
  // One MCU per block, in order.
  std::vector<std::vector<CoefBlock*>> singleMcus() {
    std::vector<std::vector<CoefBlock*>> mcus;
    for (auto& b : storage) mcus.push_back({&b});
    return mcus;
  }
  std::vector<CoefBlock> storage;
};

// The first block has DC 0, so its difference 0 codes as category 0 followed by EOB. The second
// block's difference is therefore c.dc. Negative values send the low bits of value minus one. For
// -3, -4 is ...100, so the two bits are "00". For -4, -5 is ...1011, so the three bits are "011".
// For -2047, -2048 leaves eleven zero bits.
TEST(HuffmanEncoderTest, DcCategoriesAndSignBits) {
  struct Case {
    int dc;           // DC of the second block (the first has DC 0)
    std::string bits; // category code and extra bits of the difference
  };
  const Case cases[] = {
      {0, std::string(kDc[0])},
      {1, std::string(kDc[1]) + "1"},
      {-1, std::string(kDc[1]) + "0"},
      {3, std::string(kDc[2]) + "11"},
      {-3, std::string(kDc[2]) + "00"},
      {-4, std::string(kDc[3]) + "011"},
      {255, std::string(kDc[8]) + "11111111"},
      {-2047, std::string(kDc[11]) + "00000000000"},
  };
  for (const Case& c : cases) {
    HuffmanHarness h;
    Blocks blocks(2);
    // Index 0 of a block is the DC coefficient.
    blocks[1][0] = static_cast<codec::Coef>(c.dc);
    const auto bytes = h.encode(blocks.singleMcus());
    // Each block codes as a DC code plus extra bits, then EOB, because every AC coefficient is
    // zero.
    const auto expected = BitString().add(kDc[0]).add(kEob).add(c.bits).add(kEob).bytes();
    EXPECT_EQ(bytes, expected) << "DC " << c.dc;
  }
}

TEST(HuffmanEncoderTest, AcRunsZrlAndEob) {
  HuffmanHarness h;
  // order maps a zig-zag index to its natural position in the 8x8 block, so order[k] is the k-th
  // coded AC coefficient.
  const auto& order = h.order;
  const codec::HuffTable* ac = nullptr;
  Blocks blocks(4);
  blocks[0][order[1]] = 1;   // +1 right after DC, then EOB
  blocks[1][order[1]] = -1;  // -1
  // Positions 1 to 62 are zero. That is 62 zeros: three ZRLs cover 48 and run 14 covers the rest,
  // giving symbol 0xE1. No EOB follows because the last position holds a value.
  blocks[2][order[63]] = 1;  // 62 zeros: three ZRL, run 14, no EOB
  // Zeros at 1 to 16 make exactly one ZRL and then run 0. The value -5 is category 3, and -6 is
  // ...010, so the extra bits are "010".
  blocks[3][order[17]] = -5; // run 16 exactly: one ZRL then run 0
  // Zeros at 18 to 39 make 22, split as a ZRL plus run 6. The value 2 is category 2, giving symbol
  // 0x62 and bits "10". Positions 41 to 63 are zero, so EOB follows.
  blocks[3][order[40]] = 2;  // run 22: ZRL and run 6
  const auto bytes = h.encode(blocks.singleMcus());
  // The table is read only after encode, because the slot is filled while encoding.
  ac = h.session.acHuffTables[0];
  ASSERT_NE(ac, nullptr) << "the empty slot receives the standard table";
  BitString expected;
  expected.add(kDc[0]).add(kAc01).add("1").add(kEob);
  expected.add(kDc[0]).add(kAc01).add("0").add(kEob);
  // AC symbols are run times 16 plus category, so codeOf looks up the code of each such symbol in
  // the installed table.
  expected.add(kDc[0]).add(kZrl).add(kZrl).add(kZrl).add(codeOf(*ac, 0xE1)).add("1");
  expected.add(kDc[0]).add(kZrl).add(codeOf(*ac, 0x03)).add("010");
  expected.add(kZrl).add(codeOf(*ac, 0x62)).add("10").add(kEob);
  EXPECT_EQ(bytes, expected.bytes());
}

TEST(HuffmanEncoderTest, StuffsZeroAfterEveryFfByteAndPadsWithOnes) {
  HuffmanHarness h;
  Blocks blocks(3);
  // The difference from prediction 0 is 2047. That is category 11, and its code plus eleven 1-bits
  // form runs of ones long enough to give whole 0xFF bytes.
  blocks[0][0] = 2047; // category 11 code 111111110 and eleven 1-bits: 0xFF bytes
  // DC 0 here makes the difference -2047. Its extra bits are the low eleven bits of -2048, all
  // zero, which breaks the run of ones between the two 0xFF-producing blocks.
  blocks[1][0] = 2047 - 2047;
  blocks[2][0] = 2047;
  const auto bytes = h.encode(blocks.singleMcus());
  const auto expected = BitString()
                            .add(kDc[11])
                            .add("11111111111")
                            .add(kEob)
                            .add(kDc[11])
                            .add("00000000000")
                            .add(kEob)
                            .add(kDc[11])
                            .add("11111111111")
                            .add(kEob)
                            .bytes();
  EXPECT_EQ(bytes, expected);
  int ffCount = 0;
  // The loop stops one byte early so bytes[i + 1] stays in range. A 0xFF in the final byte is
  // caught by the check after the loop.
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF) {
      ++ffCount;
      EXPECT_EQ(bytes[i + 1], 0x00);
    }
  }
  EXPECT_GT(ffCount, 0);
  // If padding produced a trailing 0xFF, stuffing would append 0x00. So the last byte is never
  // 0xFF either way, and the padding bits are ones.
  EXPECT_NE(bytes.back(), 0xFF);
}

// With an interval of 2, each pair of MCUs is followed by a marker. The markers number upward from
// 0xD0, and no marker follows the final, fifth MCU.
TEST(HuffmanEncoderTest, RestartMarkersResetPrediction) {
  HuffmanHarness h;
  h.session.restartInterval = 2;
  Blocks blocks(5);
  for (int i = 0; i < 5; ++i) blocks[i][0] = 5;
  const auto bytes = h.encode(blocks.singleMcus());
  // After each reset the prediction is 0, so DC 5 is category 3 with bits "101". The next block of
  // the pair has difference 0.
  const std::string first = std::string(kDc[3]) + "101" + kEob; // diff 5 after a reset
  const std::string same = std::string(kDc[0]) + kEob;          // diff 0
  const auto expected =
      BitString().add(first).add(same).addMarker(0xD0).add(first).add(same).addMarker(0xD1).add(first).bytes();
  EXPECT_EQ(bytes, expected);
}

TEST(HuffmanEncoderTest, InterleavedMcuKeepsOnePredictionPerComponent) {
  // The fields follow the order used when re-encoding: horizontal and vertical sampling, then the
  // two table slots. The first component uses slots 0 with two blocks per MCU. The second uses
  // slots 1 with one block.
  HuffmanHarness h({{2, 1, 0, 0}, {1, 1, 1, 1}});
  // The arguments are the scan's components, then spectral start, spectral end and the two
  // successive-approximation bit positions.
  h.setScan({0, 1}, 0, 63, 0, 0);
  Blocks blocks(3);
  blocks[0][0] = 1;
  blocks[1][0] = 1;  // luma diff 0
  // Blocks 0 and 1 share the first component's prediction, which becomes 1 after block 0. Block 2
  // is predicted from the second component's own prediction of 0.
  blocks[2][0] = -1; // chroma diff -1 against its own prediction 0
  const auto bytes = h.encode({{&blocks[0], &blocks[1], &blocks[2]}});
  // The chroma codes come from whatever tables are in slots 1 after encoding, so the expected bits
  // hold for any table there.
  const codec::HuffTable& dcChroma = *h.session.dcHuffTables[1];
  const codec::HuffTable& acChroma = *h.session.acHuffTables[1];
  const auto expected = BitString()
                            .add(kDc[1])
                            .add("1")
                            .add(kEob)
                            .add(kDc[0])
                            .add(kEob)
                            .add(codeOf(dcChroma, 1))
                            .add("0")
                            .add(codeOf(acChroma, 0))
                            .bytes();
  EXPECT_EQ(bytes, expected);
}

TEST(HuffmanEncoderTest, SmallBlockSizesCodeOnlyTheirCoefficients) {
  // Block size 1: DC only, no EOB; block size 2: zig-zag 0..3 then EOB.
  HuffmanHarness one({HarnessComponent{}}, 1);
  Blocks a(1);
  a[0][0] = 1;
  a[0][1] = 7; // outside a 1x1 block: never coded
  EXPECT_EQ(one.encode(a.singleMcus()), BitString().add(kDc[1]).add("1").bytes());

  HuffmanHarness two({HarnessComponent{}}, 2);
  Blocks b(1);
  // In a 2x2 block, zig-zag positions 0 to 3 are (0,0), (0,1), (1,0) and (1,1). Natural index 8 is
  // (1,0), which is position 2. It follows one zero, so its symbol is 0x11, then bit "1", then EOB
  // for position 3.
  b[0][8] = 1; // row 1, column 0: zig-zag position 2 of a 2x2 block
  b[0][2] = 9; // outside a 2x2 block
  const auto bytes = two.encode(b.singleMcus());
  EXPECT_EQ(bytes, BitString().add(kDc[0]).add(codeOf(*two.session.acHuffTables[0], 0x11)).add("1").add(kEob).bytes());
}

// The plain harness produces the reference bytes in one go. The second run drives the same pass by
// hand so the destination can refuse between MCUs.
TEST(HuffmanEncoderTest, SuspensionCommitsNothingOfTheMcu) {
  Blocks blocks(40);
  for (int i = 0; i < 40; ++i) {
    // DC values fall in -100..99 and change every block, so any DC prediction advanced by a
    // refused attempt would change later differences. One AC coefficient per block takes a value
    // from -3 to 3.
    blocks[i][0] = static_cast<codec::Coef>(i * 37 % 200 - 100);
    blocks[i][i % 63 + 1] = static_cast<codec::Coef>(i % 7 - 3);
  }
  HuffmanHarness plain;
  const auto expected = plain.encode(blocks.singleMcus());

  HuffmanHarness h;
  codec::EntropyEncoder* enc = h.session.entropyEncoder;
  enc->startPass(&h.session, false);
  int refused = 0;
  for (auto& mcu : blocks.singleMcus()) {
    // Only the first three MCUs are given a refusal. When encodeMcu returns false, the same MCU is
    // offered again, so refused counts the failed attempts.
    h.destination.refusals = refused < 3 ? 1 : 0;
    while (!enc->encodeMcu(&h.session, mcu.data())) ++refused;
  }
  enc->finishPass(&h.session);
  h.destination.drain();
  EXPECT_EQ(refused, 3);
  // Identical bytes show that a refused MCU left neither partial output nor a changed prediction.
  EXPECT_EQ(h.destination.bytes, expected);
}

// A table slot's record with no codes yet (allocHuffTable leaves the contents undefined).
codec::HuffTable* emptyTable(HuffmanHarness& h) {
  codec::HuffTable* table = codec::allocHuffTable(&h.session);
  // Zeroing leaves every code count at 0 and sentTable false, so each case defines exactly the
  // codes it sets.
  std::memset(table, 0, sizeof *table);
  return table;
}

// Each case is run with standard and with optimized tables. fatalCode yields the error code, and
// the expected value -1 stands for a run that raised no fatal error.
TEST(HuffmanEncoderTest, FatalConditions) {
  struct Case {
    const char* what;
    int expectedCode;
    void (*setup)(HuffmanHarness& h, CoefBlock& block);
  };
  const Case cases[] = {
      {"DC difference of 12 bits", codec::kBadDctCoef, [](HuffmanHarness&, CoefBlock& b) { b[0] = 2048; }},
      {"AC value of 11 bits", codec::kBadDctCoef, [](HuffmanHarness&, CoefBlock& b) { b[1] = -1024; }},
      {"empty slot 2", codec::kNoHuffTable,
       [](HuffmanHarness& h, CoefBlock&) { h.session.components[0].acTableNo = 2; }},
      {"slot out of range", codec::kNoHuffTable,
       [](HuffmanHarness& h, CoefBlock&) { h.session.components[0].dcTableNo = 4; }},
      {"symbol without a code", codec::kHuffMissingCode,
       [](HuffmanHarness& h, CoefBlock& b) {
         auto* t = emptyTable(h);
         // One code of length 1 holds only symbol 0, which is EOB. The value 3 below needs AC
         // symbol 0x02, which has no code.
         t->codeCounts[1] = 1; // only EOB
         t->symbols[0] = 0;
         h.session.acHuffTables[0] = t;
         b[1] = 3;
       }},
      {"all-ones code used", codec::kBadHuffTable,
       [](HuffmanHarness& h, CoefBlock&) {
         auto* t = emptyTable(h);
         // Two codes of length 1 use both "0" and "1", so the all-ones code "1" is taken.
         t->codeCounts[1] = 2;
         t->symbols[0] = 0;
         t->symbols[1] = 1;
         h.session.dcHuffTables[0] = t;
       }},
      {"DC symbol above 15", codec::kBadHuffTable,
       [](HuffmanHarness& h, CoefBlock&) {
         auto* t = emptyTable(h);
         t->codeCounts[2] = 2;
         t->symbols[0] = 0;
         t->symbols[1] = 16;
         h.session.dcHuffTables[0] = t;
       }},
      {"repeated symbol", codec::kBadHuffTable,
       [](HuffmanHarness& h, CoefBlock&) {
         auto* t = emptyTable(h);
         t->codeCounts[2] = 2;
         t->symbols[0] = 3;
         t->symbols[1] = 3;
         h.session.acHuffTables[0] = t;
       }},
  };
  for (const Case& c : cases) {
    for (bool optimize : {false, true}) {
      HuffmanHarness h;
      Blocks blocks(1);
      c.setup(h, blocks[0]);
      const int code = fatalCode([&] { h.encode(blocks.singleMcus(), optimize); });
      // Statistics passes build their own tables: only coefficient range and slot errors apply.
      const bool tableFault = c.expectedCode == codec::kBadHuffTable || c.expectedCode == codec::kHuffMissingCode ||
                              std::string(c.what) == "empty slot 2";
      EXPECT_EQ(code, optimize && tableFault ? -1 : c.expectedCode) << c.what << (optimize ? " (optimized)" : "");
    }
  }
}

} // namespace
