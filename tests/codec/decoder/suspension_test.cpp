// SPDX-License-Identifier: MIT
// A source that suspends: every parser must resume from its marker's start
// and give the same result as a source that never suspends.
#include <gtest/gtest.h>

#include <cstring>

#include "codec/common/messages.h"
#include "decoder_streams.h"
#include "support/decoder_harness.h"

namespace testsupport {
namespace {

using namespace codec;

// Builds a header that uses every marker kind the parser handles, so that a feed of 1, 3 or 7
// bytes stops each parser partway through its own segment.
Bytes richHeader() {
  std::vector<int> wide(64);
  for (int i = 0; i < 64; ++i) wide[static_cast<size_t>(i)] = 1000 + i;
  // Three codes of one length and two of another make five in all, matching the five symbol values
  // passed to dht.
  std::array<int, 16> counts{};
  counts[2] = 3;
  counts[4] = 2;
  return JpegBuilder()
      .soi()
      .jfif(1, 2, 1, 300, 300)
      .com("a comment long enough to span several feeds")
      .app(1, Bytes(100, 0x5A))
      .dqt(0, wide, true)
      .dqt(1, {9, 8, 7, 6})
      .raw({0x00, 0x11, 0xFF, 0xFF}) // garbage and fill before the next marker
      .dht(1, 1, counts, {1, 2, 3, 4, 5})
      .dac({{0, 0x10}, {16, 3}})
      .dri(7)
      .app(3, Bytes(30, 1))
      .sof(kTestSOF1, 8, 40, 24, {{1, 2, 2, 0}, {2, 1, 1, 1}, {3, 1, 1, 1}})
      .segment(0xF8, {0x0D, 0x00, 0xFF, 3, 2, 1, 3, 0x80, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0})
      .sos({{1, 0, 1}, {2, 1, 1}, {3, 1, 1}})
      .bytes();
}

// Compares what the parsers filled in. The saved-marker loop stops at the shorter list, so the two
// null checks afterwards catch lists of different lengths.
void expectSameHeader(TestDecoder& a, TestDecoder& b) {
  EXPECT_EQ(a->imageWidth, b->imageWidth);
  EXPECT_EQ(a->imageHeight, b->imageHeight);
  EXPECT_EQ(a->componentCount, b->componentCount);
  for (int ci = 0; ci < a->componentCount; ++ci) {
    EXPECT_EQ(a->components[ci].componentId, b->components[ci].componentId);
    EXPECT_EQ(a->components[ci].hSampling, b->components[ci].hSampling);
    EXPECT_EQ(a->components[ci].quantTableNo, b->components[ci].quantTableNo);
    EXPECT_EQ(a->components[ci].acTableNo, b->components[ci].acTableNo);
  }
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(0, std::memcmp(a->quantTables[t]->quantValues, b->quantTables[t]->quantValues, 128));
  }
  EXPECT_EQ(0, std::memcmp(a->acHuffTables[1], b->acHuffTables[1], sizeof(HuffTable)));
  EXPECT_EQ(a->arithAcK[0], b->arithAcK[0]);
  EXPECT_EQ(a->arithDcU[0], b->arithDcU[0]);
  EXPECT_EQ(a->restartInterval, b->restartInterval);
  EXPECT_EQ(a->xDensity, b->xDensity);
  EXPECT_EQ(a->colorTransform, b->colorTransform);
  EXPECT_EQ(a->jpegColorSpace, b->jpegColorSpace);
  EXPECT_EQ(a->inputScanNumber, b->inputScanNumber);
  EXPECT_EQ(a.errors.numWarnings, b.errors.numWarnings);
  // Exactly one warning, for the garbage bytes before DHT, even though the fed decoder meets those
  // bytes again each time it resumes.
  EXPECT_EQ(a.count(kWarnExtraneousData), 1);
  SavedMarker* ma = a->markerList;
  SavedMarker* mb = b->markerList;
  for (; ma != nullptr && mb != nullptr; ma = ma->next, mb = mb->next) {
    EXPECT_EQ(ma->marker, mb->marker);
    ASSERT_EQ(ma->dataLength, mb->dataLength);
    EXPECT_EQ(0, std::memcmp(ma->data, mb->data, ma->dataLength));
  }
  EXPECT_EQ(ma, nullptr);
  EXPECT_EQ(mb, nullptr);
}

// COM, APP0 and APP1 are kept whole, while only 20 of APP3's 30 bytes are kept, so a cut-short
// save is resumed too.
void saveAll(TestDecoder& d) {
  saveMarkers(d.get(), kCOM, 0xFFFF);
  saveMarkers(d.get(), kAPP0, 0xFFFF);
  saveMarkers(d.get(), kAPP0 + 1, 0xFFFF);
  saveMarkers(d.get(), kAPP0 + 3, 20);
}

TEST(Suspension, HeaderFedOneByteAtATime) {
  Bytes stream = richHeader();
  TestDecoder whole(stream);
  saveAll(whole);
  ASSERT_EQ(readHeader(whole.get(), true), kHeaderOk);

  for (size_t step : {size_t{1}, size_t{3}, size_t{7}}) {
    SCOPED_TRACE(step);
    // Starts with no bytes available, so the first readHeader suspends at once, and each
    // suspension adds `step` more bytes.
    TestDecoder fed(stream, 0);
    saveAll(fed);
    int suspensions = 0;
    int result = kHeaderSuspended;
    while ((result = readHeader(fed.get(), true)) == kHeaderSuspended) {
      ++suspensions;
      ASSERT_TRUE(fed.feed(step)) << "stream ended before the header";
    }
    EXPECT_EQ(result, kHeaderOk);
    // For example, a 700-byte stream fed 7 bytes at a time must suspend more than 50 times.
    EXPECT_GT(suspensions, static_cast<int>(stream.size() / step / 2)); // skipped bytes cost no feed
    expectSameHeader(fed, whole);
  }
}

// finishDecompress must suspend while it searches for EOI and then pick up from the same state
// once more input arrives.
TEST(Suspension, FinishResumesTowardsEoi) {
  Bytes stream = grayStream(16, 16);
  // Holds back the last three bytes, the scan data and EOI, so the search runs out of input before
  // it reaches the end marker.
  const size_t header = stream.size() - 3; // up to the scan data
  TestDecoder d(stream, header);
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  d->state = kDStateBufImage; // as after a buffered-image output pass
  EXPECT_FALSE(finishDecompress(d.get()));
  EXPECT_EQ(d->state, kDStateStopping);
  EXPECT_FALSE(finishDecompress(d.get())); // repeated in state 210 without complaint
  // Supplies the rest of the stream, which is less than 100 bytes, so the next call can reach EOI.
  d.feed(100);
  EXPECT_TRUE(finishDecompress(d.get()));
  EXPECT_EQ(d->state, kDStateStart);
  EXPECT_EQ(d.count(kWarnExtraneousData), 1); // the scan data, skipped by the search
}

} // namespace
} // namespace testsupport
