// SPDX-License-Identifier: MIT
// The decoder's speed paths against its plain ones: whole MCU rows of
// single-component scans decoded in one call (restart intervals and
// suspension of the source included), and pixel decoding and coefficient
// rows read with a second thread, which must give the first thread's bytes
// and warnings and carry the worker's failures to the caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"
#include "support/codec_errors.h"
#include "support/decoder_harness.h"
#include "support/jpeg_coefficients.h"
#include "support/jpeg_writer.h"
#include "support/pixel_decode.h"
#include "support/test_files.h"

namespace codec {
namespace {

using testsupport::CoefImage;
using testsupport::TestDecoder;

// Reads every coefficient through a source that offers `step` bytes at a time.
std::vector<testsupport::Block> readSuspending(const std::vector<uint8_t>& file, size_t step) {
  TestDecoder d(file, step);
  while (readHeader(d.get(), true) == kHeaderSuspended) EXPECT_TRUE(d.feed(step));
  BlockArray* arrays = nullptr;
  while ((arrays = readCoefficients(d.get())) == nullptr) EXPECT_TRUE(d.feed(step));
  std::vector<testsupport::Block> blocks;
  for (int ci = 0; ci < d->componentCount; ++ci) {
    const ComponentInfo& comp = d->components[ci];
    const uint32_t width = uint32_t(roundUp(int32_t(comp.widthInBlocks), comp.hSampling));
    const uint32_t height = uint32_t(roundUp(int32_t(comp.heightInBlocks), comp.vSampling));
    for (uint32_t row = 0; row < height; ++row) {
      BlockRow blockRow = d->memory->accessVirtBlockArray(d.get(), arrays[ci], row, 1, false)[0];
      for (uint32_t col = 0; col < width; ++col) {
        testsupport::Block block;
        std::copy(blockRow[col], blockRow[col] + kDctSize2, block.begin());
        blocks.push_back(block);
      }
    }
  }
  while (!finishDecompress(d.get())) EXPECT_TRUE(d.feed(step));
  for (const testsupport::RecordedMessage& m : d.errors.messages) EXPECT_GE(m.level, 0) << m.text; // no warning
  return blocks;
}

std::vector<testsupport::Block> allBlocks(const CoefImage& image) {
  std::vector<testsupport::Block> blocks;
  for (const auto& comp : image.components) blocks.insert(blocks.end(), comp.blocks.begin(), comp.blocks.end());
  return blocks;
}

// T.81 G.1.1.1: the DC scan, then every AC coefficient of every component in
// a band of its own, first at Al 3 and refined bit by bit: refinement scans
// whose end-of-band runs cross blocks with and without coefficients in the band.
std::vector<testsupport::ScanSpec> bandPerCoefficient(int componentCount) {
  constexpr int kFirstAl = 3;
  std::vector<testsupport::ScanSpec> script;
  testsupport::ScanSpec dc{{}, 0, 0, 0, 0};
  for (int ci = 0; ci < componentCount; ++ci) dc.comps.push_back(ci);
  script.push_back(dc);
  for (int ci = 0; ci < componentCount; ++ci)
    for (int k = 1; k < kDctSize2; ++k)
      for (int al = kFirstAl; al >= 0; --al) script.push_back({{ci}, k, k, al == kFirstAl ? 0 : al + 1, al});
  return script;
}

// Blocks whose AC coefficients end at every position, and blocks with none.
void thinOut(CoefImage& image) {
  for (auto& comp : image.components) {
    for (size_t b = 0; b < comp.blocks.size(); ++b) {
      const size_t kept = b % 3 == 0 ? kDctSize2 : b % 3 == 1 ? b % kDctSize2 : 1;
      std::fill(comp.blocks[b].begin() + std::max<size_t>(kept, 1), comp.blocks[b].end(), 0);
    }
  }
}

// Scans of one component decode whole MCU rows at once; every suspension
// point and restart marker of a row must leave what single MCUs leave.
TEST(McuRuns, SuspendAndRestartLikeSingleMcus) {
  struct Case {
    const char* name;
    bool color;
    bool progressive;        // else one sequential scan per component
    int restartInterval;     // MCUs, 0 for none
    bool bandPerCoefficient; // progressive: bandPerCoefficient's script on a thinned-out image
  };
  const Case cases[] = {
      {"progressive grey", false, true, 0, false},
      {"progressive colour", true, true, 0, false},
      {"progressive, restart 3", true, true, 3, false},
      {"sequential grey, restart 5", false, false, 5, false},
      {"sequential per component", true, false, 0, false},
      {"band per coefficient, grey", false, true, 0, true},
      {"band per coefficient, colour, restart 4", true, true, 4, true},
  };
  for (const Case& c : cases) {
    CoefImage image = testsupport::randomCoefImage(8, 45, 27, c.color, 7);
    if (c.bandPerCoefficient) thinOut(image);
    testsupport::WriteOptions options;
    options.restartInterval = c.restartInterval;
    if (c.progressive) {
      options.sofMarker = 0xC2;
      const int count = int(image.components.size());
      options.scans = c.bandPerCoefficient ? bandPerCoefficient(count) : testsupport::progressiveScript(count);
    } else {
      for (int ci = 0; ci < int(image.components.size()); ++ci) options.scans.push_back({{ci}, 0, 63, 0, 0});
    }
    const std::vector<uint8_t> file = testsupport::writeCoefImage(image, options);
    const std::vector<testsupport::Block> expected = allBlocks(image);
    for (size_t step : {size_t{1}, size_t{13}, file.size()})
      EXPECT_EQ(readSuspending(file, step), expected) << c.name << ", " << step << " bytes at a time";
  }
}

// What a pixel decode gave, with `threads`: the samples and the warnings.
struct Pixels {
  std::vector<uint8_t> samples;
  int warnings = 0;
  bool operator==(const Pixels&) const = default;
};

Pixels decode(const std::vector<uint8_t>& file, int threads, const testsupport::DecodeSetup& setup = {}) {
  const testsupport::Decoded d = testsupport::decodePixels(file, [&](DecompressSession* s) {
    s->threads = threads;
    if (setup) setup(s);
  });
  return {d.pixels, d.warnings};
}

std::vector<uint8_t> progressiveFile() {
  const CoefImage image = testsupport::randomCoefImage(8, 61, 35, true, 3);
  testsupport::WriteOptions options;
  options.sofMarker = 0xC2;
  options.scans = testsupport::progressiveScript(3);
  return testsupport::writeCoefImage(image, options);
}

// The same pixels and warnings with a second thread, for every kind of
// file and output the row ring meets: sampling factors, restart markers,
// scaling, plain upsampling, grey output, a progressive file, a cut file.
TEST(TwoThreads, SameBytesAsOneThread) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    testsupport::DecodeSetup setup;
  };
  std::vector<uint8_t> cut = testsupport::readFixture("ff420_227x149_q31.jpg");
  cut.resize(cut.size() * 2 / 3);
  const Case cases[] = {
      {"1920x1080 4:2:0", testsupport::readFixture("ff420_1920x1080_photo.jpg"), {}},
      {"4:2:2", testsupport::readFixture("ff422_100x75_q8.jpg"), {}},
      {"4:4:4", testsupport::readFixture("ff444_17x17_q2.jpg"), {}},
      {"4:1:1", testsupport::readFixture("h411_64x32.jpg"), {}},
      {"grey, restart markers", testsupport::readFixture("gray_33x7_rst1.jpg"), {}},
      {"4:2:0, restart markers", testsupport::readFixture("h420_48x40_rst5.jpg"), {}},
      {"scale 1/2", testsupport::readFixture("ff420_227x149_q31.jpg"),
       [](DecompressSession* s) { s->scaleDenom = 16; }},
      {"scale 1/8", testsupport::readFixture("ff420_1920x1080_photo.jpg"),
       [](DecompressSession* s) { s->scaleDenom = 64; }},
      {"plain upsampling", testsupport::readFixture("stb420_100x75_q50.jpg"),
       [](DecompressSession* s) { s->fancyUpsampling = false; }},
      {"grey output", testsupport::readFixture("ff420_100x75_q2.jpg"),
       [](DecompressSession* s) { s->outColorSpace = Grayscale; }},
      {"progressive", progressiveFile(), {}},
      {"cut short", cut, {}},
  };
  for (const Case& c : cases) {
    const Pixels one = decode(c.file, 1, c.setup);
    EXPECT_EQ(decode(c.file, 2, c.setup), one) << c.name;
    if (std::string(c.name) == "cut short") {
      EXPECT_GT(one.warnings, 0);
    }
  }
}

// A failure on the worker reaches the caller's thread as the codec error it
// would have been there: a source that suspends cannot be read ahead.
TEST(TwoThreads, WorkerFailureReachesTheCaller) {
  const std::vector<uint8_t> file = testsupport::readFixture("ff420_100x75_q2.jpg");
  TestDecoder d(file, file.size() / 2);
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  d->threads = 2;
  ASSERT_TRUE(startDecompress(d.get()));
  std::vector<uint8_t> row(size_t(d->outputWidth) * 3);
  SampleRow rows[1] = {row.data()};
  const int code = testsupport::fatalCode([&] {
    while (d->outputScanline < d->outputHeight) readScanlines(d.get(), rows, 1);
  });
  EXPECT_EQ(code, kCantSuspend);
}

// A caller that stops part-way ends the worker: aborting, destroying and
// finishing early all return (the sanitizer build checks that nothing leaks).
TEST(TwoThreads, StoppingPartWayEndsTheWorker) {
  const std::vector<uint8_t> file = testsupport::readFixture("ff420_1920x1080_photo.jpg");
  for (int ending = 0; ending < 3; ++ending) {
    testsupport::ThrowingErrorManager errors;
    DecompressSession session{};
    session.errorManager = &errors;
    decompressCreate(&session, kLibVersion, sizeof session);
    memorySource(&session, file.data(), file.size());
    readHeader(&session, true);
    session.threads = 2;
    startDecompress(&session);
    std::vector<uint8_t> row(size_t(session.outputWidth) * 3);
    SampleRow rows[1] = {row.data()};
    for (int i = 0; i < 40; ++i) readScanlines(&session, rows, 1);
    if (ending == 0) {
      decompressAbort(&session);
    } else if (ending == 1) {
      EXPECT_EQ(testsupport::fatalCode([&] { finishDecompress(&session); }), kTooLittleData);
    }
    decompressDestroy(&session);
  }
}

// Every coefficient of every iMCU row as readCoefficientRow hands them out,
// and the warnings; `stopAfter` rows are read before the session is
// destroyed (0: all, and finishDecompress).
Pixels readRows(const std::vector<uint8_t>& file, int threads, uint32_t stopAfter = 0) {
  testsupport::ThrowingErrorManager errors;
  DecompressSession session{};
  session.errorManager = &errors;
  Pixels p;
  decompressCreate(&session, kLibVersion, sizeof session);
  memorySource(&session, file.data(), file.size());
  readHeader(&session, true);
  session.threads = threads;
  const uint32_t rows = stopAfter != 0 ? stopAfter : session.totalIMCURows;
  for (uint32_t row = 0; row < rows; ++row) {
    BlockRows* components = readCoefficientRow(&session);
    for (int ci = 0; ci < session.componentCount; ++ci) {
      const ComponentInfo& comp = session.components[ci];
      for (int y = 0; y < comp.vSampling; ++y) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(components[ci][y]);
        p.samples.insert(p.samples.end(), bytes, bytes + comp.widthInBlocks * sizeof(CoefBlock));
      }
    }
  }
  if (stopAfter == 0) finishDecompress(&session);
  p.warnings = errors.numWarnings;
  decompressDestroy(&session);
  return p;
}

// Rows read ahead on a second thread are the rows read on one, warnings
// included; a caller may stop part-way; a suspending source is refused.
TEST(TwoThreads, CoefficientRowsReadAhead) {
  std::vector<uint8_t> cut = testsupport::readFixture("ff420_227x149_q31.jpg");
  cut.resize(cut.size() * 2 / 3);
  for (const auto& [name, file] : std::vector<std::pair<std::string, std::vector<uint8_t>>>{
           {"4:2:0", testsupport::readFixture("ff420_1920x1080_photo.jpg")},
           {"grey, restart markers", testsupport::readFixture("gray_33x7_rst1.jpg")},
           {"4:2:0, restart markers", testsupport::readFixture("h420_48x40_rst5.jpg")},
           {"cut short", cut}}) {
    EXPECT_EQ(readRows(file, 2), readRows(file, 1)) << name;
  }
  const std::vector<uint8_t> photo = testsupport::readFixture("ff420_1920x1080_photo.jpg");
  EXPECT_EQ(readRows(photo, 2, 3), readRows(photo, 1, 3));

  TestDecoder d(photo, photo.size() / 2);
  ASSERT_EQ(readHeader(d.get(), true), kHeaderOk);
  d->threads = 2;
  EXPECT_EQ(testsupport::fatalCode([&] {
              for (uint32_t row = 0; row < d->totalIMCURows; ++row) readCoefficientRow(d.get());
            }),
            kCantSuspend);
}

} // namespace
} // namespace codec
