// SPDX-License-Identifier: MIT
// Whole-image coefficient reads of a sequential scan with restart markers on
// two threads, the scan's decoding split at the marker nearest its middle:
// the arrays, every message, the failure, where the input stopped and the
// progress reports are those of one thread, over Huffman and arithmetic
// coding, restart intervals, sampling, memory and file input, and damage
// before, at and after the split. Clean data must really be split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/common/memory_manager.h"
#include "codec/decoder/coef_controller_private.h"
#include "support/codec_errors.h"
#include "support/decoder_harness.h"
#include "support/jpeg_coefficients.h"
#include "support/jpeg_writer.h"

namespace codec {
namespace {

using testsupport::CoefImage;

enum class Input { Memory, File };

// Progress reports as the monitor saw them.
struct ProgressLog : ProgressMonitor {
  std::vector<int> counters; // passCounter at each report
  int stopAt = -1;           // report at which a stop is requested (-1: none)
};

struct StopRequested {}; // what a monitor throws to stop the work

void logProgress(SessionCommon* session) {
  auto* log = static_cast<ProgressLog*>(session->progress);
  log->counters.push_back(log->passCounter);
  if (static_cast<int>(log->counters.size()) == log->stopAt) throw StopRequested{};
}

// Everything a read leaves behind that one thread and two must share.
struct Reading {
  std::vector<int16_t> coefficients; // every array, component after component, row by row
  std::vector<std::string> messages; // level, code and text of every warning and trace, in order
  int failure = 0;                   // code of the fatal error; -1 a stop request; 0 none
  size_t bytesLeft = 0;              // bytes the source still held after the read
  long filePosition = 0;             // and the file's position, from a file
  std::vector<int> progress;         // the progress reports
  uint32_t splitMcu = 0;             // where the second thread's part began (0: not split)
};

Reading readAll(const std::vector<uint8_t>& jpeg, int threads, Input input, int stopAt = -1) {
  testsupport::TestDecoder d(jpeg);
  std::FILE* file = nullptr;
  if (input == Input::File) {
    file = std::tmpfile(); // removed when closed
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(jpeg.data(), 1, jpeg.size(), file), jpeg.size());
    std::rewind(file);
    stdioSource(d.get(), file);
  }
  ProgressLog progress{};
  progress.progressMonitor = logProgress;
  progress.stopAt = stopAt;
  d->progress = &progress;
  Reading r;
  try {
    readHeader(d.get(), true);
    d->threads = threads;
    BlockArray* arrays = readCoefficients(d.get());
    r.splitMcu = coefControllerOf(d.get())->splitMcu;
    for (int ci = 0; ci < d->componentCount; ++ci) {
      const ComponentInfo& comp = d->components[ci];
      const auto width = uint32_t(roundUp(int32_t(comp.widthInBlocks), comp.hSampling));
      const auto height = uint32_t(roundUp(int32_t(comp.heightInBlocks), comp.vSampling));
      for (uint32_t row = 0; row < height; ++row) {
        BlockRow blocks = d->memory->accessVirtBlockArray(d.get(), arrays[ci], row, 1, false)[0];
        for (uint32_t col = 0; col < width; ++col)
          r.coefficients.insert(r.coefficients.end(), blocks[col], blocks[col] + kDctSize2);
      }
    }
    finishDecompress(d.get());
  } catch (const testsupport::CodecError& e) {
    r.failure = e.code;
  } catch (const StopRequested&) {
    r.failure = -1;
  }
  r.bytesLeft = d->source->bytesInBuffer;
  if (file != nullptr) {
    r.filePosition = std::ftell(file);
    std::fclose(file);
  }
  for (const auto& m : d.errors.messages)
    r.messages.push_back(std::to_string(m.level) + " " + std::to_string(m.code) + " " + m.text);
  r.progress = progress.counters;
  return r;
}

void expectSameReading(const Reading& one, const Reading& two) {
  EXPECT_EQ(one.failure, two.failure);
  EXPECT_TRUE(one.coefficients == two.coefficients) << "the arrays differ";
  EXPECT_EQ(one.messages, two.messages);
  EXPECT_EQ(one.bytesLeft, two.bytesLeft);
  EXPECT_EQ(one.filePosition, two.filePosition);
  EXPECT_EQ(one.progress, two.progress);
}

// The images: sampling factors and odd sizes, each over 4096 blocks.
struct Layout {
  const char* name;
  std::vector<std::pair<int, int>> sampling;
  uint32_t width, height;
};
const Layout kLayouts[] = {
    {"4:2:0", {{2, 2}, {1, 1}, {1, 1}}, 456, 376},
    {"4:4:4", {{1, 1}, {1, 1}, {1, 1}}, 301, 297},
    {"4:2:2 odd", {{2, 1}, {1, 1}, {1, 1}}, 433, 301},
    {"grey odd", {{1, 1}}, 517, 515},
};

enum class Coding { Writer, Huffman, Arithmetic };
const char* codingName(Coding coding) {
  return coding == Coding::Writer ? "test writer" : coding == Coding::Huffman ? "our Huffman" : "our arithmetic";
}

// The image written with a restart interval: by the test's own writer, or
// transcoded by our encoder with Huffman or arithmetic coding.
std::vector<uint8_t> encode(const CoefImage& image, Coding coding, uint32_t interval) {
  testsupport::WriteOptions options;
  options.restartInterval = coding == Coding::Writer ? int(interval) : 0;
  std::vector<uint8_t> written = testsupport::writeCoefImage(image, options);
  if (coding == Coding::Writer) return written;
  testsupport::TranscodeSettings settings;
  settings.arithmetic = coding == Coding::Arithmetic;
  settings.adjust = [interval](CompressSession* c) {
    c->restartInterval = interval;
    c->restartInRows = 0;
  };
  return testsupport::transcodeInMemory(written, settings);
}

uint32_t mcusOf(const Layout& layout) {
  int maxH = 1, maxV = 1;
  for (const auto& [h, v] : layout.sampling) {
    maxH = std::max(maxH, h);
    maxV = std::max(maxV, v);
  }
  if (layout.sampling.size() == 1) maxH = maxV = 1;
  const uint32_t w = 8 * uint32_t(maxH), h = 8 * uint32_t(maxV);
  return (layout.width + w - 1) / w * ((layout.height + h - 1) / h);
}

TEST(RestartSplit, TwoThreadsGiveOneThreadsReading) {
  constexpr uint32_t kLargerThanScan = 1u << 20;
  unsigned seed = 1;
  for (const Layout& layout : kLayouts) {
    const CoefImage image = testsupport::randomCoefImage(8, layout.width, layout.height, layout.sampling, seed++);
    const uint32_t mcus = mcusOf(layout);
    const uint32_t mcusPerRow =
        layout.sampling.size() == 1
            ? (layout.width + 7) / 8
            : (layout.width + 8 * uint32_t(layout.sampling[0].first) - 1) / (8 * uint32_t(layout.sampling[0].first));
    for (Coding coding : {Coding::Writer, Coding::Huffman, Coding::Arithmetic}) {
      if (coding == Coding::Huffman && seed != 2) continue; // our Huffman encoder's files: one layout is enough
      for (uint32_t interval : {1u, 2u, 7u, mcusPerRow, kLargerThanScan}) {
        SCOPED_TRACE(std::string(layout.name) + ", " + codingName(coding) + ", interval " + std::to_string(interval));
        const std::vector<uint8_t> jpeg = encode(image, coding, interval);
        for (Input input : {Input::Memory, Input::File}) {
          if (input == Input::File && interval != 7) continue; // the file's own paths: one interval is enough
          SCOPED_TRACE(input == Input::File ? "from a file" : "from memory");
          const Reading one = readAll(jpeg, 1, input);
          const Reading two = readAll(jpeg, 2, input);
          expectSameReading(one, two);
          EXPECT_EQ(one.failure, 0);
          EXPECT_EQ(one.splitMcu, 0u);
          if (interval == kLargerThanScan) {
            EXPECT_EQ(two.splitMcu, 0u);
          } else { // the interval boundary nearest the middle
            EXPECT_EQ(two.splitMcu % interval, 0u);
            EXPECT_LE(std::abs(int64_t(two.splitMcu) - int64_t(mcus / 2)), int64_t(interval));
          }
        }
      }
    }
  }
}

// Offsets of the restart markers of the file's only scan.
std::vector<size_t> restartMarkers(const std::vector<uint8_t>& jpeg) {
  size_t at = 2;
  while (!(jpeg[at] == 0xFF && jpeg[at + 1] == kSOS)) at += 2 + size_t(jpeg[at + 2] << 8 | jpeg[at + 3]);
  at += 2 + size_t(jpeg[at + 2] << 8 | jpeg[at + 3]);
  std::vector<size_t> markers;
  for (; at + 1 < jpeg.size(); ++at) {
    if (jpeg[at] != 0xFF || jpeg[at + 1] == 0) continue;
    if (jpeg[at + 1] < kRST0 || jpeg[at + 1] > kRST7) break;
    markers.push_back(at);
  }
  return markers;
}

// A data byte inside the interval that starts at marker `m`: changed, it
// makes neither a marker nor a stuffed byte.
size_t dataByteAfter(const std::vector<uint8_t>& jpeg, size_t marker) {
  size_t at = marker + 4;
  while (jpeg[at] == 0xFF || jpeg[at - 1] == 0xFF || (jpeg[at] ^ 0x5A) == 0xFF) ++at;
  return at;
}

TEST(RestartSplit, DamageGivesOneThreadsReading) {
  using Damage = void (*)(std::vector<uint8_t>&, const std::vector<size_t>&, size_t split);
  struct Case {
    const char* name;
    Damage damage;
  };
  const Case cases[] = {
      {"data changed in the first part",
       [](std::vector<uint8_t>& f, const std::vector<size_t>& m, size_t s) { f[dataByteAfter(f, m[s / 2])] ^= 0x5A; }},
      {"data changed in the second part", [](std::vector<uint8_t>& f, const std::vector<size_t>& m,
                                             size_t s) { f[dataByteAfter(f, m[(s + m.size()) / 2])] ^= 0x5A; }},
      {"data changed just before the split marker",
       [](std::vector<uint8_t>& f, const std::vector<size_t>& m, size_t s) { f[dataByteAfter(f, m[s - 1])] ^= 0x5A; }},
      {"wrong number at the marker before the split",
       [](std::vector<uint8_t>& f, const std::vector<size_t>& m, size_t s) {
         f[m[s - 1] + 1] = uint8_t(kRST0 + (f[m[s - 1] + 1] - kRST0 + 3) % 8);
       }},
      {"the split marker's number one marker early", // the interval before it looks lost
       [](std::vector<uint8_t>& f, const std::vector<size_t>& m, size_t s) { f[m[s - 1] + 1] = f[m[s] + 1]; }},
      {"wrong number at the split marker",
       [](std::vector<uint8_t>& f, const std::vector<size_t>& m, size_t s) {
         f[m[s] + 1] = uint8_t(kRST0 + (f[m[s] + 1] - kRST0 + 3) % 8);
       }},
      {"split marker missing", [](std::vector<uint8_t>& f, const std::vector<size_t>& m,
                                  size_t s) { f.erase(f.begin() + long(m[s]), f.begin() + long(m[s]) + 2); }},
      {"marker after the split missing",
       [](std::vector<uint8_t>& f, const std::vector<size_t>& m, size_t s) {
         const size_t at = m[(s + m.size()) / 2];
         f.erase(f.begin() + long(at), f.begin() + long(at) + 2);
       }},
      {"fill bytes and a skipped byte before the split marker",
       [](std::vector<uint8_t>& f, const std::vector<size_t>& m, size_t s) {
         f.insert(f.begin() + long(m[s]), {0x00, 0xFF, 0xFF});
       }},
      {"truncated in the second part",
       [](std::vector<uint8_t>& f, const std::vector<size_t>& m, size_t s) { f.resize(m[(s + m.size()) / 2] + 3); }},
      {"truncated in the first part",
       [](std::vector<uint8_t>& f, const std::vector<size_t>& m, size_t s) { f.resize(m[s / 2] + 3); }},
      {"bytes before the end marker",
       [](std::vector<uint8_t>& f, const std::vector<size_t>&, size_t) { f.insert(f.end() - 2, 16, 0x5A); }},
      {"truncated after the last marker",
       [](std::vector<uint8_t>& f, const std::vector<size_t>& m, size_t) { f.resize(m.back() + 5); }},
  };
  const Layout& colour = kLayouts[0];
  const Layout& grey = kLayouts[3];
  // Interleaved MCUs with Huffman coding, one-block MCUs with arithmetic coding.
  for (const auto& [layout, coding] : {std::pair{&colour, Coding::Writer}, std::pair{&grey, Coding::Arithmetic}}) {
    const CoefImage image = testsupport::randomCoefImage(8, layout->width, layout->height, layout->sampling, 7);
    {
      const std::vector<uint8_t> clean = encode(image, coding, 7);
      const std::vector<size_t> markers = restartMarkers(clean);
      const size_t split = (markers.size() + 1) / 2 - 1; // index of the marker the split starts at
      ASSERT_EQ(readAll(clean, 2, Input::Memory).splitMcu, (split + 1) * 7);
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(layout->name) + ", " + codingName(coding) + ": " + c.name);
        std::vector<uint8_t> jpeg = clean;
        c.damage(jpeg, markers, split);
        for (Input input : {Input::Memory, Input::File}) {
          // From a file where the file's end matters.
          if (input == Input::File && std::string(c.name).find("truncated") == std::string::npos) continue;
          const Reading one = readAll(jpeg, 1, input);
          expectSameReading(one, readAll(jpeg, 2, input));
        }
      }
    }
  }
}

// A stop requested by the progress monitor in either part ends the read as
// it ends one thread's, and the worker with it.
TEST(RestartSplit, StopRequestsEndAsWithOneThread) {
  const Layout& layout = kLayouts[0];
  const CoefImage image = testsupport::randomCoefImage(8, layout.width, layout.height, layout.sampling, 3);
  const std::vector<uint8_t> jpeg = encode(image, Coding::Huffman, 5);
  const int rows = int(readAll(jpeg, 1, Input::Memory).progress.size());
  for (int stopAt : {2, rows / 2, rows / 2 + 1, rows - 1, rows}) {
    SCOPED_TRACE("stop at report " + std::to_string(stopAt));
    const Reading one = readAll(jpeg, 1, Input::Memory, stopAt);
    const Reading two = readAll(jpeg, 2, Input::Memory, stopAt);
    EXPECT_EQ(one.failure, -1);
    EXPECT_EQ(two.failure, -1);
    EXPECT_EQ(one.messages, two.messages);
    EXPECT_EQ(one.progress, two.progress);
  }
}

} // namespace
} // namespace codec
