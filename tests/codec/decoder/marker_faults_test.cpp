// SPDX-License-Identifier: MIT
// Structural faults of a datastream: each stops readHeader with its message.
#include <gtest/gtest.h>

#include <functional>

#include "codec/common/messages.h"
#include "decoder_streams.h"
#include "support/decoder_harness.h"

namespace testsupport {
namespace {

using namespace codec;

// One malformed stream together with the fatal message and leading parameters that readHeader must
// raise for it.
struct FaultCase {
  const char* name;            // what is wrong
  std::function<Bytes()> make; // the stream
  int code;                    // message expected
  std::vector<int> parms;      // its leading integer parameters
};

// A single 1x1 component with table 0, and its matching scan entry, shared by most of the cases.
const std::vector<FrameComponent> kGray = {{1, 1, 1, 0}};
const std::vector<ScanComponent> kGrayScan = {{1, 0, 0}};

// The callback adds its segment before the SOF, so the fault is met while tables are read, ahead
// of any frame check.
Bytes grayWith(std::function<void(JpegBuilder&)> tables) {
  JpegBuilder b = startOfStream();
  tables(b);
  return b.sof(kTestSOF0, 8, 8, 8, kGray).flatHuffmanTables().sos(kGrayScan).bytes();
}

// Builds the 16 Huffman code counts with `first` codes of length 1 and `second` of length 2, and
// all other lengths empty.
std::array<int, 16> counts(int first, int second = 0) {
  std::array<int, 16> c{};
  c[0] = first;
  c[1] = second;
  return c;
}

const FaultCase kFaults[] = {
    {"starts with EOI", [] { return JpegBuilder().eoi().bytes(); }, kNoSoi, {0xFF, 0xD9}},
    {"starts with garbage",
     [] {
       // The stream does not open with 0xFF, and the parameters are expected to be the two bytes
       // that were read.
       return Bytes{0x00, 0xD8};
     },
     kNoSoi,
     {0x00, 0xD8}},
    {"two SOI", [] { return JpegBuilder().soi().soi().bytes(); }, kSoiDuplicate, {}},
    {"SOS before SOF", [] { return JpegBuilder().soi().sos(kGrayScan).bytes(); }, kSofBeforeMarker, {}},
    {"two SOF",
     [] { return startOfStream().sof(kTestSOF0, 8, 8, 8, kGray).sof(kTestSOF0, 8, 8, 8, kGray).bytes(); },
     kSofDuplicate,
     {}},
    {"zero width", [] { return headerOnly(kTestSOF0, 8, 0, 8, kGray, kGrayScan); }, kEmptyImage, {}},
    {"zero height", [] { return headerOnly(kTestSOF0, 8, 8, 0, kGray, kGrayScan); }, kEmptyImage, {}},
    {"no components", [] { return headerOnly(kTestSOF0, 8, 8, 8, {}, kGrayScan); }, kEmptyImage, {}},
    {"SOF length",
     [] {
       // The payload is 10 bytes, but one component needs only 6 + 3 = 9, so the length does not
       // match.
       return JpegBuilder().soi().segment(kTestSOF0, {8, 0, 8, 0, 8, 1, 1, 0x11, 0, 0}).bytes();
     },
     kBadLength,
     {}},
    {"SOF3 lossless", [] { return headerOnly(kTestSOF3, 8, 8, 8, kGray, kGrayScan); }, kSofUnsupported, {0xC3}},
    {"SOF13", [] { return JpegBuilder().soi().segment(0xCD, {}).bytes(); }, kSofUnsupported, {0xCD}},
    {"reserved marker", [] { return JpegBuilder().soi().marker(0x02).bytes(); }, kUnknownMarker, {0x02}},
    {"SOS length",
     [] {
       // One scan component needs 1 + 2 + 3 = 6 payload bytes, and the trailing zero makes it 7.
       return startOfStream().sof(kTestSOF0, 8, 8, 8, kGray).segment(0xDA, {1, 1, 0, 0, 63, 0, 0}).bytes();
     },
     kBadLength,
     {}},
    {"SOS with five components",
     [] {
       // Five scan components are more than a scan may hold, and the test expects this to be
       // reported as a bad length.
       return startOfStream()
           .sof(kTestSOF1, 8, 8, 8, {{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}, {4, 1, 1, 0}, {5, 1, 1, 0}})
           .sos({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}})
           .bytes();
     },
     kBadLength,
     {}},
    {"pseudo SOS in a sequential frame", [] { return headerOnly(kTestSOF1, 8, 8, 8, kGray, {}); }, kBadLength, {}},
    {"SOS names an unknown component",
     [] {
       // Component 7 is not in the frame; the parameter is that id.
       return headerOnly(kTestSOF0, 8, 8, 8, kGray, {{7, 0, 0}});
     },
     kBadComponentId,
     {7}},
    {"DHT index 4", [] { return grayWith([](JpegBuilder& b) { b.dht(1, 4, counts(1), {0}); }); }, kDhtIndex, {4}},
    {"DHT DC index 5", [] { return grayWith([](JpegBuilder& b) { b.dht(0, 5, counts(1), {0}); }); }, kDhtIndex, {5}},
    {"DHT more symbols than the segment holds",
     [] { return grayWith([](JpegBuilder& b) {
            // The counts promise four codes of length 2, but only two symbols follow.
            b.dht(0, 0, counts(0, 4), {0, 1});
          }); },
     kBadHuffTable,
     {}},
    {"DHT trailing bytes",
     [] { return grayWith([](JpegBuilder& b) {
            // One code is declared, so two of the three symbol bytes are left over in the segment.
            b.dht(0, 0, counts(1), {0, 9, 9});
          }); },
     kBadLength,
     {}},
    {"DHT length word too short",
     [] { return grayWith([](JpegBuilder& b) { b.segmentWithLength(0xC4, 1, {}); }); },
     kBadLength,
     {}},
    {"DQT index 4", [] { return grayWith([](JpegBuilder& b) { b.dqt(4, std::vector<int>(64, 1)); }); }, kDqtIndex, {4}},
    {"DQT length word too short",
     [] { return grayWith([](JpegBuilder& b) { b.segmentWithLength(0xDB, 1, {}); }); },
     kBadLength,
     {}},
    {"DAC index 32", [] { return grayWith([](JpegBuilder& b) {
                            b.dac({{32, 0}});
                          }); }, kDacIndex, {32}},
    {"DAC value U < L", [] { return grayWith([](JpegBuilder& b) {
                               // 0x1F puts U = 1 in the high nibble and L = 15 in the low nibble,
                               // so U is below L; the parameter is the whole byte.
                               b.dac({{0, 0x1F}});
                             }); }, kDacValue, {0x1F}},
    {"DAC half pair", [] { return grayWith([](JpegBuilder& b) {
                             // DAC entries are two bytes each, so a three-byte payload leaves half
                             // an entry.
                             b.segment(0xCC, {0, 0x10, 1});
                           }); }, kBadLength, {}},
    {"DRI length 5", [] { return grayWith([](JpegBuilder& b) {
                            // A DRI payload is two bytes, and this one has three, giving the
                            // length word a value of 5.
                            b.segment(0xDD, {0, 1, 0});
                          }); }, kBadLength, {}},
    {"EOI after SOF", [] { return startOfStream().sof(kTestSOF0, 8, 8, 8, kGray).eoi().bytes(); }, kSofNoSos, {}},
    {"width 65501", [] { return headerOnly(kTestSOF0, 8, 65501, 8, kGray, kGrayScan); }, kImageTooBig, {65500}},
    {"height 65501", [] { return headerOnly(kTestSOF0, 8, 8, 65501, kGray, kGrayScan); }, kImageTooBig, {65500}},
    {"precision 7", [] { return headerOnly(kTestSOF1, 7, 8, 8, kGray, kGrayScan); }, kBadPrecision, {7}},
    {"precision 13", [] { return headerOnly(kTestSOF1, 13, 8, 8, kGray, kGrayScan); }, kBadPrecision, {13}},
    {"eleven components",
     [] {
       // Eleven components against a limit of ten: the parameters are the count found, then the
       // limit.
       std::vector<FrameComponent> comps;
       for (int i = 1; i <= 11; ++i) comps.push_back({i, 1, 1, 0});
       return headerOnly(kTestSOF1, 8, 8, 8, comps, kGrayScan);
     },
     kComponentCount,
     {11, 10}},
    {"sampling factor 0",
     [] {
       // A horizontal factor of 0 is below the allowed range.
       return headerOnly(kTestSOF0, 8, 8, 8, {{1, 0, 1, 0}}, kGrayScan);
     },
     kBadSampling,
     {}},
    {"sampling factor 5",
     [] {
       // A vertical factor of 5 is above the allowed range.
       return headerOnly(kTestSOF0, 8, 8, 8, {{1, 1, 5, 0}}, kGrayScan);
     },
     kBadSampling,
     {}},
    {"Se 10 names no block size",
     [] { return headerOnly(kTestSOF1, 8, 8, 8, kGray, kGrayScan, 0, 10); },
     kBadProgression,
     {0, 10, 0, 0}},
    {"LSE before SOF", [] { return JpegBuilder().soi().segment(0xF8, {0x0D}).bytes(); }, kSofBeforeMarker, {}},
};

TEST(MarkerFaults, EachFaultStopsWithItsMessage) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.name);
    TestDecoder d(c.make());
    try {
      // Every case is expected to throw, so reaching the next line is itself a failure.
      readHeader(d.get(), true);
      ADD_FAILURE() << "no error";
    } catch (const CodecError& e) {
      EXPECT_EQ(e.code, c.code) << e.what();
      // Only as many leading parameters are checked as the case lists; the rest of the array is
      // left unchecked.
      for (size_t i = 0; i < c.parms.size(); ++i) EXPECT_EQ(d.errors.msgParm.i[i], c.parms[i]) << "parameter " << i;
    }
  }
}

TEST(MarkerFaults, HuffmanCountsAbove256) {
  std::array<int, 16> c{};
  // Counts of 2 + 255 = 257 codes exceed the 256 a table may hold, even though the segment length
  // covers every symbol byte.
  c[15] = 255;
  c[14] = 2; // 257 codes
  // The first payload byte selects class 0, index 0, and then come the 16 counts and 257 zero
  // symbols.
  Bytes p{0x00};
  for (int n : c) p.push_back(static_cast<uint8_t>(n));
  p.resize(p.size() + 257, 0);
  TestDecoder d(JpegBuilder().soi().segment(0xC4, p).bytes());
  EXPECT_EQ(fatalCode([&] { readHeader(d.get(), true); }), kBadHuffTable);
}

TEST(MarkerFaults, BeforeSofMessagesNameTheMarker) {
  TestDecoder sos(JpegBuilder().soi().sos({{1, 0, 0}}).bytes());
  TestDecoder lse(JpegBuilder().soi().segment(0xF8, {0x0D}).bytes());
  // Both faults come before a SOF, and the message text must name the marker that actually
  // appeared.
  for (auto [d, text] : {std::pair{&sos, "Invalid JPEG file structure: SOS before SOF"},
                         std::pair{&lse, "Invalid JPEG file structure: LSE before SOF"}}) {
    try {
      readHeader(d->get(), true);
      ADD_FAILURE() << "no error";
    } catch (const CodecError& e) {
      EXPECT_STREQ(e.what(), text);
    }
  }
}

TEST(MarkerFaults, SecondScanOfASingleScanFile) {
  Bytes stream = startOfStream()
                     .sof(kTestSOF0, 8, 8, 8, {{1, 1, 1, 0}})
                     .flatHuffmanTables()
                     .sos({{1, 0, 0}})
                     .flatScanData(1)
                     .sos({{1, 0, 0}})
                     .bytes();
  TestDecoder d(stream);
  // A sequential frame has only one scan, so a second SOS after its data is an error.
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  // Without an entropy decoder the controller reads straight on to the next marker.
  EXPECT_EQ(fatalCode([&] { d->inputController->consumeInput(d.get()); }), kEoiExpected);
}

TEST(MarkerFaults, CreateChecksVersionAndRecordSize) {
  RecordingErrorManager errors;
  DecompressSession session{};
  session.errorManager = &errors;
  // Creating with version 80 must fail, and the message is expected to carry 90 first and the
  // caller's 80 second.
  EXPECT_EQ(fatalCode([&] { decompressCreate(&session, 80, sizeof session); }), kBadLibVersion);
  EXPECT_EQ(errors.msgParm.i[0], 90);
  EXPECT_EQ(errors.msgParm.i[1], 80);
  // A record size one byte larger than the real one is rejected, with the real size as the
  // parameter.
  EXPECT_EQ(fatalCode([&] { decompressCreate(&session, kLibVersion, sizeof session + 1); }), kBadStructSize);
  EXPECT_EQ(errors.msgParm.i[0], static_cast<int>(sizeof session));
  // Destroy must still work on a session whose create failed, and it leaves the state at 0.
  decompressDestroy(&session); // accepted after a failed create
  EXPECT_EQ(session.state, 0);
}

TEST(MarkerFaults, CallsOutOfOrder) {
  TestDecoder d(grayStream());
  // Before readHeader, neither querying scans nor finishing is allowed.
  EXPECT_EQ(fatalCode([&] { queryMultipleScans(d.get()); }), kBadState);
  EXPECT_EQ(fatalCode([&] { finishDecompress(d.get()); }), kBadState);
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  EXPECT_EQ(fatalCode([&] { readHeader(d.get(), true); }), kBadState);
  // The rejected second readHeader reports the state the session was in.
  EXPECT_EQ(d.errors.msgParm.i[0], kDStateReady);
  EXPECT_EQ(fatalCode([&] { finishDecompress(d.get()); }), kBadState);
  // Forcing the coefficient-reading state shows that consumeInput refuses to run from it.
  d->state = kDStateRdCoefs;
  EXPECT_EQ(fatalCode([&] { consumeInput(d.get()); }), kBadState);
}

} // namespace
} // namespace testsupport
