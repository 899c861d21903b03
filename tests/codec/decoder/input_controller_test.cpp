// SPDX-License-Identifier: MIT
// The input controller: scan geometry, quantization-table latching and the
// alternation between marker reading and scan data over several scans.
#include <gtest/gtest.h>

#include "codec/common/messages.h"
#include "codec/decoder/input_geometry.h"
#include "decoder_streams.h"
#include "support/decoder_harness.h"

namespace testsupport {
namespace {

using namespace codec;

// The first two components take the given sampling factors, the third is always 1x1 and uses table
// quant2, and the scan lists all three.
Bytes threeComponents(int h0, int v0, int h1, int v1, int width, int height, int quant2 = 0) {
  return headerOnly(kTestSOF0, 8, width, height, {{1, h0, v0, 0}, {2, h1, v1, 0}, {3, 1, 1, quant2}},
                    {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
}

TEST(ScanGeometry, Interleaved420) {
  // 100x75 with luma at 2x2 gives 16x16 MCUs: ceil(100/16) = 7 MCUs per row and ceil(75/16) = 5
  // MCU rows.
  TestDecoder d(threeComponents(2, 2, 1, 1, 100, 75));
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  perScanSetup(d.get());
  EXPECT_EQ(d->mcusPerRow, 7u);
  EXPECT_EQ(d->mcuRowsInScan, 5u);
  EXPECT_EQ(d->totalIMCURows, 5u);
  // An MCU holds the four 2x2 luma blocks and one block for each chroma component, six in all,
  // listed in that order.
  EXPECT_EQ(d->blocksInMcu, 6);
  const int membership[6] = {0, 0, 0, 0, 1, 2};
  for (int b = 0; b < 6; ++b) EXPECT_EQ(d->mcuMembership[b], membership[b]);
  const ComponentInfo& y = d->components[0];
  // Luma is ceil(100/8) = 13 blocks wide and ceil(75/8) = 10 blocks tall.
  EXPECT_EQ(y.widthInBlocks, 13u);
  EXPECT_EQ(y.heightInBlocks, 10u);
  EXPECT_EQ(y.mcuBlocks, 4);
  EXPECT_EQ(y.mcuSampleWidth, 16);
  // The last MCU column has 13 - 6 * 2 = 1 luma block column, and the last MCU row has the full 10
  // - 4 * 2 = 2 rows.
  EXPECT_EQ(y.lastColWidth, 1);
  EXPECT_EQ(y.lastRowHeight, 2);
  const ComponentInfo& cb = d->components[1];
  EXPECT_EQ(cb.widthInBlocks, 7u);
  EXPECT_EQ(cb.heightInBlocks, 5u);
  // Chroma is halved with rounding up: 100 / 2 = 50 and ceil(75 / 2) = 38, which gives ceil(50/8)
  // = 7 by ceil(38/8) = 5 blocks.
  EXPECT_EQ(cb.downsampledWidth, 50u);
  EXPECT_EQ(cb.downsampledHeight, 38u);
  EXPECT_EQ(cb.lastColWidth, 1);
}

TEST(ScanGeometry, NonInterleavedScanOfASubsampledComponent) {
  TestDecoder d(threeComponents(2, 2, 1, 1, 100, 75));
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  // compsInScan is forced to 1 after the header, so the setup treats the scan as holding the first
  // component only.
  d->compsInScan = 1;
  perScanSetup(d.get());
  // A single-component MCU is one block, so the grid is luma's own 13 by 10 blocks.
  EXPECT_EQ(d->mcusPerRow, 13u);
  EXPECT_EQ(d->mcuRowsInScan, 10u);
  EXPECT_EQ(d->blocksInMcu, 1);
  // Here the last row height is 10 % 2, which is 0, so it falls back to the full vSampling of 2.
  EXPECT_EQ(d->components[0].lastRowHeight, 2);
  EXPECT_EQ(d->components[0].mcuSampleWidth, 8);

  TestDecoder odd(threeComponents(1, 2, 1, 1, 8, 40)); // 5 block rows, vSampling 2
  ASSERT_EQ(readHeader(odd.get(), true), kHeaderOk);
  odd->compsInScan = 1;
  perScanSetup(odd.get());
  // Five block rows with vSampling 2 leave 5 % 2 = 1 row in the last.
  EXPECT_EQ(odd->components[0].lastRowHeight, 1);
}

TEST(ScanGeometry, AtMostTenBlocksPerMcu) {
  TestDecoder big(threeComponents(2, 2, 2, 2, 32, 32));
  ASSERT_EQ(readHeader(big.get(), true), kHeaderOk);
  // Raising the third component to 2x2 after the header makes 4 + 4 + 4 = 12 blocks per MCU, which
  // perScanSetup must reject.
  big->components[2].hSampling = big->components[2].vSampling = 2; // 12 blocks
  EXPECT_EQ(fatalCode([&] { perScanSetup(big.get()); }), kBadMcuSize);
  TestDecoder ten(threeComponents(2, 2, 2, 2, 32, 32)); // 4 + 4 + 1 blocks
  ASSERT_EQ(readHeader(ten.get(), true), kHeaderOk);
  perScanSetup(ten.get());
  // With the third component left at 1x1, the 9 blocks per MCU are accepted.
  EXPECT_EQ(ten->blocksInMcu, 9);
}

TEST(ScanGeometry, MissingQuantizationTable) {
  TestDecoder d(threeComponents(1, 1, 1, 1, 8, 8, 2));
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  // The third component names table 2, and latching it is expected to fail fatally.
  EXPECT_EQ(fatalCode([&] { latchQuantTables(d.get()); }), kNoQuantTable);
  // The message's first parameter is the number of the missing table.
  EXPECT_EQ(d.errors.msgParm.i[0], 2);
  EXPECT_NE(d->components[0].quantTable, nullptr); // the earlier components were latched
}

// Stand-ins for the entropy decoder and coefficient controller: a scan's
// data is left to the marker search, which skips it.
int calls_startPass = 0;
// Counts how many scans start, so the test can check one entropy pass per real scan.
void stubStartPass(DecompressSession*) { ++calls_startPass; }
void stubFinishPass(DecompressSession*) {}
bool stubDecodeMcu(DecompressSession*, CoefBlock**) { return true; }
void stubStartInputPass(DecompressSession*) {}
// Ending the input pass at once leaves the scan's bytes to the marker reader, which skips them up
// to the next marker.
int stubConsumeData(DecompressSession* session) {
  session->inputController->finishInputPass(session);
  return kScanCompleted;
}

TEST(InputController, ScansAlternateWithMarkers) {
  std::vector<int> twos(64, 2);
  // The stream is progressive: a DC scan, then a table redefinition and an empty pseudo scan, then
  // an AC scan from coefficient 1 to 63.
  Bytes stream = startOfStream()
                     .sof(kTestSOF2, 8, 16, 16, {{1, 1, 1, 0}})
                     .flatHuffmanTables()
                     .sos({{1, 0, 0}}, 0, 0)
                     .flatScanData(4)
                     .dqt(0, twos)
                     .sos({}, 0, 63) // a pseudo scan between scans is ignored
                     .sos({{1, 0, 0}}, 1, 63)
                     .flatScanData(4)
                     .eoi()
                     .bytes();
  TestDecoder d(stream);
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  EXPECT_TRUE(queryMultipleScans(d.get()));
  // Null entries are members these stubs never need for the calls in this test.
  EntropyDecoder entropy{stubStartPass, stubDecodeMcu, stubFinishPass, nullptr};
  DecoderCoefController coef{stubStartInputPass, stubConsumeData, nullptr, nullptr, nullptr, nullptr};
  d->entropyDecoder = &entropy;
  d->coefController = &coef;
  calls_startPass = 0;

  d->inputController->startInputPass(d.get());
  // Starting the input pass latches the first scan's tables, and the state is set by hand so that
  // consumeInput accepts the call.
  d->state = kDStatePreload;
  EXPECT_EQ(d->components[0].quantTable->quantValues[0], 1);
  // The first call runs the stubbed scan and reports it completed.
  EXPECT_EQ(consumeInput(d.get()), kScanCompleted);
  // The next call reads the DQT, passes over the pseudo scan, and stops at the second real SOS.
  EXPECT_EQ(consumeInput(d.get()), kReachedSos);
  EXPECT_EQ(d->inputScanNumber, 2);
  EXPECT_EQ(d->Ss, 1);
  EXPECT_EQ(calls_startPass, 2);
  // The new table is stored in the session, while the component keeps the copy it latched for the
  // first scan.
  EXPECT_EQ(d->quantTables[0]->quantValues[0], 2);
  EXPECT_EQ(d->components[0].quantTable->quantValues[0], 1); // latched at the first scan
  EXPECT_EQ(consumeInput(d.get()), kScanCompleted);
  // An output scan number past the end is expected to be pulled back to the 2 scans actually read
  // once EOI is reached.
  d->outputScanNumber = 5;
  EXPECT_EQ(consumeInput(d.get()), kReachedEoi);
  EXPECT_EQ(d->outputScanNumber, 2);
  EXPECT_TRUE(queryInputComplete(d.get()));
  // After EOI, further calls report EOI again without reading.
  EXPECT_EQ(consumeInput(d.get()), kReachedEoi); // nothing more is read
  // The stubs are locals, so the session is left with no pointers to them once the test returns.
  d->entropyDecoder = nullptr;
  d->coefController = nullptr;
}

TEST(InputController, AbortReturnsToTheStart) {
  TestDecoder d(grayStream());
  // Saving COM markers, up to 100 bytes each, gives abort saved-marker state that it must clear
  // along with the rest.
  saveMarkers(d.get(), kCOM, 100);
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  decompressAbort(d.get());
  EXPECT_EQ(d->state, kDStateStart);
  // Abort frees the component table as well as resetting the state.
  EXPECT_EQ(d->components, nullptr);
  // The same session reads the next datastream from the start.
  Bytes again = grayStream(24, 8);
  // A new memory source is attached to the same session and a second header read starts from
  // scratch.
  memorySource(d.get(), again.data(), again.size());
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  EXPECT_EQ(d->imageWidth, 24u);
  // The scan count starts again at 1 for the new datastream.
  EXPECT_EQ(d->inputScanNumber, 1);
}

} // namespace
} // namespace testsupport
