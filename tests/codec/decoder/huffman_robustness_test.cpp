// SPDX-License-Identifier: MIT
// Damaged input of every kind ends in a fatal error or in arrays with warnings,
// never a crash, hang or out-of-bounds access (the sanitizer build checks the
// last); and a source that suspends anywhere gives the same coefficients.
#include <gtest/gtest.h>

#include <random>

#include "codec/common/memory_manager.h"
#include "support/codec_errors.h"
#include "support/jpeg_coefficients.h"
#include "support/decoder_harness.h"
#include "support/jpeg_writer.h"
#include "support/test_files.h"

namespace {

using testsupport::CoefImage;
using testsupport::WriteOptions;

// The streams under test: fixtures and rewrites in the other coding forms.
std::vector<std::pair<std::string, std::vector<uint8_t>>> sampleStreams() {
  // Each stream is paired with a name that SCOPED_TRACE prints, so a failure report shows which
  // stream's damaged form broke the reader.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> streams;
  for (const char* name : {"gray_17x17.jpg", "ff420_17x17_q5.jpg", "h420_48x40_rst5.jpg"}) {
    streams.emplace_back(name, testsupport::readFixture(name));
  }
  // The second fixture is decoded once here, and its coefficient arrays are the source for the
  // progressive rewrite below.
  CoefImage image = testsupport::readCoefImage(streams[1].second);
  WriteOptions progressive;
  // 0xC2 is the JPEG start-of-frame marker for progressive Huffman coding, so this rewrite sends
  // damage through the progressive scan paths as well.
  progressive.sofMarker = 0xC2;
  progressive.restartInterval = 2;
  // The script is built for three components, matching the colour fixture it rewrites, and a
  // restart comes every two MCUs.
  progressive.scans = testsupport::progressiveScript(3);
  streams.emplace_back("progressive", testsupport::writeCoefImage(image, progressive));
  WriteOptions small;
  small.sofMarker = 0xC1;
  small.restartInterval = 3;
  // A random colour image with block size 4 and a restart every three MCUs puts a block size below
  // 8 under the same damage.
  streams.emplace_back("block size 4",
                       testsupport::writeCoefImage(testsupport::randomCoefImage(4, 21, 13, true, 3), small));
  return streams;
}

// Reads the stream; only a CodecError may escape.
void readSurvives(const std::vector<uint8_t>& bytes) {
  // The result and its warnings are thrown away because only surviving the read matters; any other
  // exception escapes and fails the test.
  try {
    testsupport::readCoefImage(bytes);
  } catch (const testsupport::CodecError&) {}
}

TEST(HuffmanRobustness, EveryPrefixEndsCleanly) {
  for (const auto& [name, bytes] : sampleStreams()) {
    SCOPED_TRACE(name);
    // The bound is inclusive, so both the empty stream and the intact stream are read, and every
    // possible cut point in between.
    for (size_t length = 0; length <= bytes.size(); length++) {
      readSurvives(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
    }
  }
}

TEST(HuffmanRobustness, TruncatedDataWarnsAndKeepsWhatCame) {
  auto bytes = testsupport::readFixture("gray_17x17.jpg");
  CoefImage whole = testsupport::readCoefImage(bytes);
  // Cutting 40 bytes from the end removes the stream's tail, so the read must end with a warning
  // instead of a fatal error.
  bytes.resize(bytes.size() - 40);
  CoefImage cut = testsupport::readCoefImage(bytes);
  EXPECT_FALSE(cut.warnings.empty());
  // The first block is decoded before the cut point, so its coefficients must match those of the
  // intact read.
  EXPECT_EQ(cut.components[0].at(0, 0), whole.components[0].at(0, 0));
}

TEST(HuffmanRobustness, RandomByteChangesEndCleanly) {
  // A fixed seed makes each run damage the same bytes in the same way, so a failure reproduces.
  std::mt19937 random(20261215);
  for (const auto& [name, bytes] : sampleStreams()) {
    SCOPED_TRACE(name);
    for (int round = 0; round < 300; round++) {
      std::vector<uint8_t> damaged = bytes;
      // random() % 4 gives 0 to 3, so each round makes between one and four changes.
      int changes = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < changes; i++) {
        size_t at = random() % damaged.size();
        // Half of the changes write a whole random byte; the other half flip one bit, chosen from
        // bits 0 to 7.
        damaged[at] = random() % 2 == 0 ? static_cast<uint8_t>(random())
                                        : damaged[at] ^ static_cast<uint8_t>(1u << (random() % 8));
      }
      readSurvives(damaged);
    }
  }
}

// Feeds `step` bytes after every suspension; the result must equal an
// uninterrupted read, with the same warnings.
CoefImage readSuspending(const std::vector<uint8_t>& bytes, size_t step) {
  testsupport::TestDecoder decoder(bytes, 0);
  codec::DecompressSession* s = decoder.get();
  // Each suspended header read gets step more bytes; a false return from feed is treated as the
  // stream running out first.
  while (codec::readHeader(s, true) == codec::kHeaderSuspended) {
    if (!decoder.feed(step)) ADD_FAILURE() << "header never completed";
  }
  codec::BlockArray* arrays = nullptr;
  int suspensions = 0;
  // readCoefficients returns null while it is suspended and returns the arrays once every scan has
  // been read.
  while ((arrays = codec::readCoefficients(s)) == nullptr) {
    suspensions++;
    if (!decoder.feed(step)) {
      ADD_FAILURE() << "coefficients never completed";
      return {};
    }
  }
  // With steps of 1, 7 or 64 bytes, the read is expected to suspend at least once, so the test
  // really exercises resumed MCUs.
  EXPECT_GT(suspensions, 0);
  CoefImage image;
  for (int ci = 0; ci < s->componentCount; ci++) {
    const codec::ComponentInfo& comp = s->components[ci];
    testsupport::CoefComponent out;
    // This rounds up to a multiple of the sampling factor: widthInBlocks 13 with hSampling 2 gives
    // (13 + 1) / 2 * 2 = 14 columns.
    out.arrayWidth = (comp.widthInBlocks + comp.hSampling - 1) / comp.hSampling * comp.hSampling;
    out.arrayHeight = (comp.heightInBlocks + comp.vSampling - 1) / comp.vSampling * comp.vSampling;
    for (uint32_t row = 0; row < out.arrayHeight; row++) {
      // One block row is fetched at a time, read-only, and each block's 64 coefficients are copied
      // out in order.
      codec::BlockRows rows = s->memory->accessVirtBlockArray(s, arrays[ci], row, 1, false);
      for (uint32_t col = 0; col < out.arrayWidth; col++) {
        testsupport::Block block;
        std::copy_n(rows[0][col], 64, block.begin());
        out.blocks.push_back(block);
      }
    }
    image.components.push_back(std::move(out));
  }
  for (const auto& m : decoder.errors.messages) {
    // Only messages with a negative level are kept as warnings; they must equal the plain read's
    // warnings.
    if (m.level < 0) image.warnings.push_back(m.code);
  }
  return image;
}

TEST(HuffmanSuspension, ResumedMcusGiveTheSameCoefficients) {
  for (const auto& [name, bytes] : sampleStreams()) {
    // Steps of 1, 7 and 64 bytes stop the source at different points inside markers and entropy
    // data.
    for (size_t step : {1, 7, 64}) {
      SCOPED_TRACE(name + " step " + std::to_string(step));
      CoefImage plain = testsupport::readCoefImage(bytes);
      CoefImage resumed = readSuspending(bytes, step);
      ASSERT_EQ(resumed.components.size(), plain.components.size());
      for (size_t ci = 0; ci < plain.components.size(); ci++) {
        EXPECT_TRUE(resumed.components[ci].blocks == plain.components[ci].blocks) << "component " << ci;
      }
      EXPECT_EQ(resumed.warnings, plain.warnings);
    }
  }
}

} // namespace
