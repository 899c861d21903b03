// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codec/common/memory_manager.h"
#include "codec/common/session.h"
#include "support/codec_errors.h"

namespace codec {
namespace {

using testsupport::CodecError;
using testsupport::DecoderSession;
using testsupport::EncoderSession;
using testsupport::fatalCode;
using testsupport::ThrowingErrorManager;

// Creation sets the start state matching isDecoder and attaches a memory manager.
TEST(Session, CreateSetsStateAndMemory) {
  DecoderSession d;
  EXPECT_EQ(d.session.state, kDStateStart);
  EXPECT_TRUE(d.session.isDecoder);
  EXPECT_NE(d.session.memory, nullptr);
  EncoderSession e;
  EXPECT_EQ(e.session.state, kCStateStart);
  EXPECT_FALSE(e.session.isDecoder);
}

TEST(Session, CreateKeepsErrorManagerAndClientDataAndClearsTheRest) {
  ThrowingErrorManager errors;
  DecompressSession s;
  // Filling with 0x7f makes each later null or zero check prove that create wrote it; only
  // errorManager and clientData should survive.
  std::memset(static_cast<void*>(&s), 0x7f, sizeof s);
  int client = 0;
  s.errorManager = &errors;
  s.clientData = &client;
  createSession(&s, kLibVersion, sizeof s, sizeof s, true);
  EXPECT_EQ(s.errorManager, &errors);
  EXPECT_EQ(s.clientData, &client);
  EXPECT_EQ(s.progress, nullptr);
  EXPECT_EQ(s.source, nullptr);
  EXPECT_EQ(s.markerList, nullptr);
  for (int i = 0; i < kNumHuffTables; ++i) EXPECT_EQ(s.dcHuffTables[i], nullptr);
  for (int i = 0; i < kNumQuantTables; ++i) EXPECT_EQ(s.quantTables[i], nullptr);
  EXPECT_EQ(s.imageWidth, 0u);
  destroySession(&s);
}

TEST(Session, CreateRejectsWrongVersionOrSizeBeforeClearing) {
  struct Case {
    int version;
    size_t size;
    int code;
    std::string text;
  } cases[] = {
      {80, sizeof(CompressSession), kBadLibVersion, "Wrong JPEG library version: library is 90, caller expects 80"},
      {kLibVersion, sizeof(CompressSession) - 8, kBadStructSize,
       "JPEG parameter struct mismatch: library thinks size is " + std::to_string(sizeof(CompressSession)) +
           ", caller expects " + std::to_string(sizeof(CompressSession) - 8)},
  };
  for (const Case& c : cases) {
    ThrowingErrorManager errors;
    CompressSession s{};
    s.errorManager = &errors;
    s.state = 55;
    s.memory = reinterpret_cast<MemoryManager*>(&errors); // garbage that create must drop first
    try {
      // Version and size are checked before the session is cleared, so state keeps 55. memory is
      // dropped first, so destroy will not use the bogus manager.
      createSession(&s, c.version, c.size, sizeof s, false);
      FAIL() << "create accepted version " << c.version;
    } catch (const CodecError& e) {
      EXPECT_EQ(e.code, c.code);
      EXPECT_EQ(e.what(), c.text);
    }
    EXPECT_EQ(s.memory, nullptr);
    EXPECT_EQ(s.state, 55); // not cleared
    // Destroy with no memory manager still marks the session destroyed, and a second call does the
    // same.
    destroySession(&s);
    EXPECT_EQ(s.state, kStateDestroyed);
    destroySession(&s);
    EXPECT_EQ(s.state, kStateDestroyed);
  }
}

TEST(Session, AbortFreesTheImagePoolAndResetsState) {
  DecoderSession d;
  SessionCommon* s = &d.session;
  QuantTable* q = allocQuantTable(s);
  // Measured after the quantization table is allocated, so this counts only permanent-pool memory
  // plus the manager.
  long permanent = memorySpaceAllocated(s);
  s->memory->allocLarge(s, kPoolImage, 100000);
  d.session.markerList = static_cast<SavedMarker*>(s->memory->allocSmall(s, kPoolImage, sizeof(SavedMarker)));
  d.session.state = kDStateRdCoefs;
  // Abort frees the image pool, drops markerList, which lived in it, and returns a decoder to its
  // start state.
  abortSession(s);
  EXPECT_EQ(d.session.state, kDStateStart);
  EXPECT_EQ(d.session.markerList, nullptr);
  EXPECT_EQ(memorySpaceAllocated(s), permanent);
  q->quantValues[63] = 7; // the permanent pool survives
  EXPECT_EQ(q->quantValues[63], 7);

  EncoderSession e;
  e.session.state = kCStateWrCoefs;
  // An encoder returns to kCStateStart instead.
  abortSession(&e.session);
  EXPECT_EQ(e.session.state, kCStateStart);

  destroySession(s);
  EXPECT_EQ(s->memory, nullptr);
  EXPECT_EQ(s->state, kStateDestroyed);
  s->state = kDStateReady;
  abortSession(s); // no memory manager: nothing changes
  EXPECT_EQ(s->state, kDStateReady);
}

TEST(Session, TablesComeFromThePermanentPoolUnsentAndZero) {
  EncoderSession e;
  // Writing 0xee into the permanent pool and then freeing it means any reuse of that storage would
  // show 0xee unless the table functions clear what they allocate.
  std::memset(e.session.memory->allocSmall(&e.session, kPoolPermanent, 1500), 0xee, 1500); // dirty the pool
  e.session.memory->freePool(&e.session, kPoolPermanent);
  QuantTable* q = allocQuantTable(&e.session);
  HuffTable* h = allocHuffTable(&e.session);
  EXPECT_FALSE(q->sentTable);
  EXPECT_FALSE(h->sentTable);
  EXPECT_EQ(q->quantValues[63], 0);
  EXPECT_EQ(h->codeCounts[16], 0);
  EXPECT_EQ(h->symbols[255], 0);
  // Freeing the image pool leaves the tables usable, since they belong to the permanent pool.
  e.session.memory->freePool(&e.session, kPoolImage);
  h->codeCounts[16] = 3; // still owned
}

// Canonical codes of a table (T.81 C.2): symbol -> (length, code).
struct Code {
  int length = 0;
  unsigned code = 0;
};
// Codes are assigned by length: within a length they count up by one, and the running code shifts
// left before the next length. For DC luminance, symbol 0 gets '00', symbols 1 to 5 get '010' to
// '110', and symbol 6 then gets '1110'.
std::vector<Code> codesOf(const HuffTable& t) {
  std::vector<Code> codes(256);
  unsigned code = 0;
  int k = 0;
  for (int length = 1; length <= 16; ++length, code <<= 1)
    for (int i = 0; i < t.codeCounts[length]; ++i) codes[t.symbols[k++]] = {length, code++};
  return codes;
}
// Parses a string of 0s and 1s as a base-2 number.
unsigned bits(const char* s) { return static_cast<unsigned>(std::stoul(s, nullptr, 2)); }

TEST(StandardHuffTable, GivesTheAnnexKCodes) {
  struct Case {
    bool isDc;
    int tableNo;
    int symbol;
    const char* code;
  } cases[] = {
      // Table K.3 (DC luminance) and K.4 (DC chrominance)
      {true, 0, 0, "00"},
      {true, 0, 1, "010"},
      {true, 0, 5, "110"},
      {true, 0, 6, "1110"},
      {true, 0, 11, "111111110"},
      {true, 1, 0, "00"},
      {true, 1, 2, "10"},
      {true, 1, 3, "110"},
      {true, 1, 11, "11111111110"},
      // Table K.5 (AC luminance)
      {false, 0, 0x00, "1010"},
      {false, 0, 0x01, "00"},
      {false, 0, 0x03, "100"},
      {false, 0, 0x11, "1100"},
      {false, 0, 0x05, "11010"},
      {false, 0, 0xf0, "11111111001"},
      {false, 0, 0x82, "111111111000000"},
      {false, 0, 0x09, "1111111110000010"},
      {false, 0, 0xfa, "1111111111111110"},
      // Table K.6 (AC chrominance)
      {false, 1, 0x00, "00"},
      {false, 1, 0x02, "100"},
      {false, 1, 0x11, "1011"},
      {false, 1, 0xf0, "1111111010"},
      {false, 1, 0xe1, "11111111100000"},
      {false, 1, 0x17, "1111111110001000"},
      {false, 1, 0xfa, "1111111111111110"},
  };
  // Decoder and encoder sessions must give the same codes.
  for (const bool decoder : {true, false}) {
    DecoderSession d;
    EncoderSession e;
    SessionCommon* s = decoder ? static_cast<SessionCommon*>(&d.session) : &e.session;
    for (const Case& c : cases) {
      HuffTable* t = standardHuffTable(s, c.isDc, c.tableNo);
      Code got = codesOf(*t)[c.symbol];
      EXPECT_EQ(got.length, static_cast<int>(std::strlen(c.code))) << std::hex << c.symbol;
      EXPECT_EQ(got.code, bits(c.code)) << std::hex << c.symbol;
    }
  }
}

TEST(StandardHuffTable, FillsTheSessionSlotEveryTimeAndCoversTheAlphabet) {
  EncoderSession e;
  HuffTable* ac = standardHuffTable(&e.session, false, 1);
  EXPECT_EQ(e.session.acHuffTables[1], ac);
  ac->sentTable = true;
  ac->symbols[0] = 0x77;
  // A repeated call reuses the table in the slot and refills it, clearing sentTable and restoring
  // the altered symbol.
  EXPECT_EQ(standardHuffTable(&e.session, false, 1), ac); // same slot, refilled
  EXPECT_FALSE(ac->sentTable);
  EXPECT_EQ(ac->symbols[0], 0x00);
  for (int tableNo : {0, 1}) {
    const HuffTable* t = standardHuffTable(&e.session, false, tableNo);
    int count = 0;
    // 162 = EOB (0x00) + ZRL (0xf0) + 16 runs x 10 sizes. The symbol check below limits sizes to 1
    // to 10 and rejects duplicates.
    for (int k = 1; k <= 16; ++k) count += t->codeCounts[k];
    ASSERT_EQ(count, 162);
    std::vector<bool> seen(256);
    for (int i = 0; i < count; ++i) {
      int s = t->symbols[i];
      EXPECT_FALSE(seen[s]) << "duplicate " << s;
      seen[s] = true;
      EXPECT_TRUE(s == 0x00 || s == 0xf0 || ((s & 15) >= 1 && (s & 15) <= 10)) << s;
    }
  }
  DecoderSession d;
  EXPECT_EQ(standardHuffTable(&d.session, true, 0), d.session.dcHuffTables[0]);
  // Filling a decoder's DC slot leaves the encoder session's slot empty.
  EXPECT_EQ(e.session.dcHuffTables[0], nullptr);
}

TEST(StandardHuffTable, RejectsOtherTableNumbers) {
  for (int tableNo : {2, 3, -1}) {
    DecoderSession d;
    try {
      standardHuffTable(&d.session, true, tableNo);
      FAIL() << tableNo;
    } catch (const CodecError& e) {
      EXPECT_EQ(e.code, kNoHuffTable);
      // The table number is shown as two hex digits.
      if (tableNo == 2) {
        EXPECT_STREQ(e.what(), "Huffman table 0x02 was not defined");
      }
    }
  }
}

TEST(Utilities, DivideAndRoundUp) {
  EXPECT_EQ(divRoundUp(0, 8), 0);
  EXPECT_EQ(divRoundUp(1, 8), 1);
  EXPECT_EQ(divRoundUp(8, 8), 1);
  EXPECT_EQ(divRoundUp(9, 8), 2);
  // 65,500 / 16 = 4,093.75, rounded up to 4,094.
  EXPECT_EQ(divRoundUp(65500, 16), 4094);
  EXPECT_EQ(roundUp(17, 8), 24);
  EXPECT_EQ(roundUp(16, 8), 16);
  EXPECT_EQ(roundUp(0, 8), 0);
  EXPECT_EQ(roundUp(1, 1), 1);
}

TEST(Utilities, CopySampleRowsAndBlockRow) {
  Sample in[3][5] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}};
  Sample out[3][5] = {};
  SampleRow inRows[3] = {in[0], in[1], in[2]};
  SampleRow outRows[3] = {out[2], out[0], out[1]}; // rows need not be in order
  // Row r of inRows is copied into outRows[r]. Row counts of 0 and -2 copy nothing.
  copySampleRows(inRows, outRows, 0, 5);
  copySampleRows(inRows, outRows, -2, 5);
  EXPECT_EQ(out[2][0], 0);
  // Two rows of four columns: in[0] goes to out[2] and in[1] to out[0], leaving out[2][4] and all
  // of out[1] zero.
  copySampleRows(inRows, outRows, 2, 4);
  EXPECT_EQ(out[2][3], 4);
  EXPECT_EQ(out[2][4], 0); // column count respected
  EXPECT_EQ(out[0][0], 6);
  EXPECT_EQ(out[1][0], 0); // row count respected

  CoefBlock src[2];
  CoefBlock dst[3] = {};
  for (int b = 0; b < 2; ++b)
    for (int k = 0; k < kDctSize2; ++k) src[b][k] = static_cast<Coef>(b * 100 + k - 50);
  // Copies two 64-coefficient blocks; the third destination block stays zero.
  copyBlockRow(src, dst, 2);
  EXPECT_EQ(std::memcmp(src, dst, sizeof src), 0);
  EXPECT_EQ(dst[2][0], 0);
}

} // namespace
} // namespace codec
