// SPDX-License-Identifier: MIT
// Marker search, APPn/COM handling, JFIF/Adobe examination and restart
// marker recovery.
#include <gtest/gtest.h>

#include "codec/common/messages.h"
#include "decoder_streams.h"
#include "support/decoder_harness.h"

namespace testsupport {
namespace {

using namespace codec;

// SOI, then `between`, then a DHT and the rest of a gray header.
Bytes withBytesBeforeDht(const Bytes& between) {
  // Sixteen code-length counts holding one code of length one, so each DHT below carries exactly
  // one symbol, the 0 passed with it.
  std::array<int, 16> one{};
  one[0] = 1;
  // SOI comes first, so `between` sits exactly where the reader searches for the next marker; the
  // tables, the 8x8 one-component SOF and the SOS that follow let readHeader with true reach
  // kHeaderOk.
  return JpegBuilder()
      .soi()
      .raw(between)
      .dht(0, 0, one, {0})
      .dqt(0, std::vector<int>(64, 1))
      .sof(kTestSOF0, 8, 8, 8, {{1, 1, 1, 0}})
      .dht(1, 0, one, {0})
      .sos({{1, 0, 0}})
      .bytes();
}

// Any number of 0xFF fill bytes before a marker costs nothing, while every other byte found during
// the marker search is counted and reported in one warning once the marker is reached.
TEST(MarkerSearch, FillBytesAreFreeButGarbageIsCounted) {
  // 0xFF 0xFF 0xFF 0xC4: fill bytes before a DHT marker.
  Bytes filled = withBytesBeforeDht({0xFF, 0xFF});
  TestDecoder clean(filled);
  ASSERT_EQ(readHeader(clean.get(), true), kHeaderOk);
  EXPECT_EQ(clean.errors.numWarnings, 0);

  // 0x12 0xFF 0x00 then 0xFF 0xC4: one stray byte and a stuffed zero.
  TestDecoder dirty(withBytesBeforeDht({0x12, 0xFF, 0x00}));
  ASSERT_EQ(readHeader(dirty.get(), true), kHeaderOk);
  ASSERT_EQ(dirty.count(kWarnExtraneousData), 1);
  const RecordedMessage* w = dirty.find(kWarnExtraneousData);
  // The count covers all three bytes: the stray 0x12, the 0xFF and the stuffed 0x00. The second
  // parameter is the marker finally found.
  EXPECT_EQ(w->parms[0], 3);
  EXPECT_EQ(w->parms[1], 0xC4);
  EXPECT_EQ(w->text, "Corrupt JPEG data: 3 extraneous bytes before marker 0xc4");
  // The discarded-byte counter is back at zero after the warning, so a later marker search starts
  // its count afresh.
  EXPECT_EQ(dirty->markerReader->discardedBytes, 0u);
}

// Two-byte markers met during the search carry no length word; each is traced once and stepped
// over with no warning, and the header read still reaches the SOS.
TEST(MarkerSearch, LoneMarkersAreTracedAndIgnored) {
  TestDecoder d(withBytesBeforeDht({0xFF, 0xD3, 0xFF, 0x01}));
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  EXPECT_EQ(d.count(kTraceParmlessMarker), 2);
  EXPECT_EQ(d.errors.numWarnings, 0);
}

// A DNL segment, an APP5 and a COM are each skipped by their length word and traced as
// miscellaneous markers; nothing was registered for saving, so no saved list is built.
TEST(MarkerSearch, DnlAndUnknownAppAreSkipped) {
  Bytes stream = startOfStream()
                     .segment(0xDC, {0, 8})
                     .app(5, {1, 2, 3, 4, 5})
                     .com("ignored")
                     .sof(kTestSOF0, 8, 8, 8, {{1, 1, 1, 0}})
                     .flatHuffmanTables()
                     .sos({{1, 0, 0}})
                     .bytes();
  TestDecoder d(stream);
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  // One trace for each of the three skipped segments.
  EXPECT_EQ(d.count(kTraceMiscMarker), 3);
  EXPECT_EQ(d->markerList, nullptr);
}

TEST(SavedMarkers, CommentsAndAppMarkersInFileOrder) {
  Bytes stream = startOfStream()
                     .com("first")
                     .app(1, {'E', 'x', 'i', 'f', 0, 0, 9, 9})
                     .com("")
                     .app(2, Bytes(40, 7))
                     .sof(kTestSOF0, 8, 8, 8, {{1, 1, 1, 0}})
                     .com("after the frame")
                     .flatHuffmanTables()
                     .sos({{1, 0, 0}})
                     .bytes();
  TestDecoder d(stream);
  saveMarkers(d.get(), kCOM, 0xFFFF);
  // Saving must be requested before readHeader; a limit of 0xFFFF keeps each payload whole.
  saveMarkers(d.get(), kAPP0 + 1, 0xFFFF);
  saveMarkers(d.get(), kAPP0 + 2, 10); // cut to ten bytes
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  struct Expect {
    int marker;
    uint32_t original, saved;
  };
  // Entries follow file order, including the COM after the SOF and the empty COM of length 0; only
  // the APP2 is cut, from 40 bytes to 10, and its original length is still kept.
  const Expect expected[] = {{kCOM, 5, 5}, {kAPP0 + 1, 8, 8}, {kCOM, 0, 0}, {kAPP0 + 2, 40, 10}, {kCOM, 15, 15}};
  SavedMarker* m = d->markerList;
  for (const Expect& e : expected) {
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->marker, e.marker);
    EXPECT_EQ(m->originalLength, e.original);
    EXPECT_EQ(m->dataLength, e.saved);
    m = m->next;
  }
  EXPECT_EQ(m, nullptr);
  // data holds the payload alone, with no marker or length word in front.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d->markerList->data), 5), "first");
  // The fourth entry is the APP2; index 9, its last kept byte, is one of the forty sevens.
  EXPECT_EQ(d->markerList->next->next->next->data[9], 7);

  // Aborting frees the saved list and returns the session to its start state, ready for another
  // stream.
  decompressAbort(d.get());
  EXPECT_EQ(d->markerList, nullptr);
  EXPECT_EQ(d->state, kDStateStart);
}

TEST(SavedMarkers, JfifAndAdobeAreExaminedWhenSaved) {
  Bytes stream = startOfStream()
                     .jfif(1, 2, 1, 72, 96)
                     .adobe(1)
                     .sof(kTestSOF0, 8, 8, 8, {{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}})
                     .flatHuffmanTables()
                     .sos({{1, 0, 0}})
                     .bytes();
  // The JFIF and Adobe fields are filled for every limit, even when nothing or a single byte is
  // kept, but a limit of 0 saves no entry at all.
  for (uint32_t limit : {0u, 1u, 0xFFFFu}) {
    SCOPED_TRACE(limit);
    TestDecoder d(stream);
    saveMarkers(d.get(), kAPP0, limit);
    saveMarkers(d.get(), kAPP14, limit);
    ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
    EXPECT_TRUE(d->sawJfifMarker);
    // Builder arguments 1, 2, 1, 72, 96 come back as minor version 2, unit 1 and densities 72 and
    // 96.
    EXPECT_EQ(d->jfifMinor, 2);
    EXPECT_EQ(d->densityUnit, 1);
    EXPECT_EQ(d->xDensity, 72);
    EXPECT_EQ(d->yDensity, 96);
    EXPECT_TRUE(d->sawAdobeMarker);
    EXPECT_EQ(d->adobeTransform, 1);
    EXPECT_EQ(d.find(kTraceAdobe)->text, "Adobe APP14 marker: version 100, flags 0x0000 0x0000, transform 1");
    int saved = 0;
    for (SavedMarker* m = d->markerList; m != nullptr; m = m->next) ++saved;
    EXPECT_EQ(saved, limit == 0 ? 0 : 2);
  }
}

TEST(SavedMarkers, App0Forms) {
  struct Case {
    const char* name;
    Bytes payload;
    int trace;    // trace message expected
    int warnings; // warnings expected
  };
  // Each payload gets exactly one trace of the listed kind; only the case named JFIF 3.0 also adds
  // a warning.
  const Case cases[] = {
      {"empty APP0", {}, kTraceApp0Unknown, 0},
      {"JFIF 3.0", {'J', 'F', 'I', 'F', 0, 3, 0, 0, 0, 1, 0, 1, 0, 0}, kTraceJfif, 1},
      {"JFIF with thumbnail", {'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 1, 0, 1, 1, 1, 1, 2, 3}, kTraceJfifThumbnail, 0},
      {"JFIF thumbnail short", {'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 1, 0, 1, 2, 2, 1}, kTraceJfifBadThumbnailSize, 0},
      {"JFXX JPEG thumbnail", {'J', 'F', 'X', 'X', 0, 0x10, 0xFF}, kTraceThumbJpeg, 0},
      {"JFXX palette", {'J', 'F', 'X', 'X', 0, 0x11}, kTraceThumbPalette, 0},
      {"JFXX RGB", {'J', 'F', 'X', 'X', 0, 0x13}, kTraceThumbRgb, 0},
      {"JFXX other", {'J', 'F', 'X', 'X', 0, 0x42}, kTraceJfxx, 0},
      {"AVI1", {'A', 'V', 'I', '1', 0, 0, 0, 0}, kTraceApp0Unknown, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An APP0 and then EOI, with no frame: readHeader with false returns kHeaderTablesOnly instead
    // of failing.
    TestDecoder d(startOfStream().app(0, c.payload).eoi().bytes());
    EXPECT_EQ(readHeader(d.get(), false), kHeaderTablesOnly);
    EXPECT_EQ(d.count(c.trace), 1);
    EXPECT_EQ(d.errors.numWarnings, c.warnings);
  }
  TestDecoder empty(startOfStream().app(0, {}).eoi().bytes());
  readHeader(empty.get(), false);
  EXPECT_EQ(empty.find(kTraceApp0Unknown)->parms[0], 0);
}

// Counts its calls through clientData, which must point to an int, then skips the whole segment.
// The two bytes at nextInputByte are the big-endian length word, which counts its own two bytes,
// so skipping that length lands just past the segment.
bool countingProcessor(DecompressSession* session) {
  ++*static_cast<int*>(session->clientData);
  // Skip the segment by its length word, as any processor must.
  const uint8_t* p = session->source->nextInputByte;
  // A payload of {1, 2} gives length 4, and the empty APP9 gives 2.
  long length = (p[0] << 8) | p[1];
  session->source->skipInputData(session, length);
  return true;
}

// A processor registered for APP9 runs once for each of the two APP9 segments and not for the COM.
// Registering SOS or 0xDF for saving or processing is fatal with kUnknownMarker.
TEST(SavedMarkers, ProcessorsAndBadCodes) {
  int calls = 0;
  TestDecoder d(startOfStream().app(9, {1, 2}).com("x").app(9, {}).eoi().bytes());
  d->clientData = &calls;
  setMarkerProcessor(d.get(), kAPP0 + 9, countingProcessor);
  EXPECT_EQ(readHeader(d.get(), false), kHeaderTablesOnly);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(fatalCode([&] { saveMarkers(d.get(), kSOS, 10); }), kUnknownMarker);
  EXPECT_EQ(fatalCode([&] { setMarkerProcessor(d.get(), 0xDF, countingProcessor); }), kUnknownMarker);
  // The fatal message carries the refused code as its first parameter.
  EXPECT_EQ(d.errors.msgParm.i[0], 0xDF);
}

// A session positioned on `bytes` that expects RST`expected` next.
struct RestartFixture {
  // No header is read here, so the source is started by hand, and the expected restart number is
  // set directly.
  RestartFixture(Bytes bytes, int expected) : d(std::move(bytes)) {
    d->source->initSource(d.get());
    d->markerReader->nextRestartNum = expected;
  }
  bool read() { return d->markerReader->readRestartMarker(d.get()); }
  TestDecoder d;
};

// The expected RST1 is consumed: input now points at the byte after it, no marker is left pending,
// and the expected number becomes 2.
TEST(RestartMarkers, ExpectedMarkerIsConsumed) {
  RestartFixture f({0xFF, 0xD1, 0xAB}, 1);
  EXPECT_TRUE(f.read());
  EXPECT_EQ(f.d->unreadMarker, 0);
  EXPECT_EQ(f.d->markerReader->nextRestartNum, 2);
  EXPECT_EQ(f.d.errors.numWarnings, 0);
  EXPECT_EQ(*f.d->source->nextInputByte, 0xAB);
}

// A wrong marker in place of the expected RSTn gives one kWarnMustResync and one or more
// kTraceRecoveryAction traces. Going by the case names, action 3 keeps the marker for the entropy
// decoder, 2 drops it and searches on, and 1 discards it. In the RST0-for-RST2 case, action 2
// drops RST0, the search passes 0x55 and finds RST2, and action 1 leaves no marker pending.
TEST(RestartMarkers, ResyncActions) {
  struct Case {
    const char* name;
    Bytes bytes;
    int expected;    // RSTn expected
    int unreadAfter; // marker left for the entropy decoder
    std::vector<int> actions;
  };
  const Case cases[] = {
      {"RST3 for RST1: d+2, keep", {0xFF, 0xD3}, 1, 0xD3, {3}},
      {"RST2 for RST1: d+1, keep", {0xFF, 0xD2}, 1, 0xD2, {3}},
      {"EOI: keep", {0xFF, 0xD9}, 1, 0xD9, {3}},
      {"RST0 for RST2: d-2, search on", {0xFF, 0xD0, 0x55, 0xFF, 0xD2}, 2, 0, {2, 1}},
      {"RST7 for RST0: d-1, search on", {0xFF, 0xD7, 0xFF, 0xD9}, 0, 0xD9, {2, 3}},
      {"RST5 for RST1: far away, discard", {0xFF, 0xD5}, 1, 0, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartFixture f(c.bytes, c.expected);
    EXPECT_TRUE(f.read());
    EXPECT_EQ(f.d->unreadMarker, c.unreadAfter);
    // The number advances modulo 8 whatever happened: expecting RST0 gives 1, and expecting RST2
    // gives 3.
    EXPECT_EQ(f.d->markerReader->nextRestartNum, (c.expected + 1) % 8);
    ASSERT_EQ(f.d.count(kWarnMustResync), 1);
    EXPECT_EQ(f.d.find(kWarnMustResync)->parms[1], c.expected);
    std::vector<int> actions;
    for (const RecordedMessage& m : f.d.errors.messages) {
      if (m.code == kTraceRecoveryAction) actions.push_back(m.parms[1]);
    }
    EXPECT_EQ(actions, c.actions);
  }
}

// When the entropy decoder has already stopped on RST4 and left it in unreadMarker,
// readRestartMarker accepts that marker, clears it and expects RST5 next.
TEST(RestartMarkers, MarkerLeftByTheEntropyDecoder) {
  RestartFixture f({0xAB}, 4);
  f.d->unreadMarker = 0xD4; // found inside the data
  EXPECT_TRUE(f.read());
  EXPECT_EQ(f.d->unreadMarker, 0);
  EXPECT_EQ(f.d->markerReader->nextRestartNum, 5);
}

} // namespace
} // namespace testsupport
