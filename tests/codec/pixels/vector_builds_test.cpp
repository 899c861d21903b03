// SPDX-License-Identifier: MIT
// Whole decodes to pixels with every vector build against the portable code,
// byte for byte: every fixture with the output options that choose different
// routines, and every input of the pixel fuzzing corpus (damaged files
// included) with the options its first byte selects, as the fuzz target does.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/common/cpu_features.h"
#include "fuzz/fuzz_support.h"
#include "support/decoder_harness.h"
#include "support/test_files.h"

namespace {

using codec::VectorBuild;
using testsupport::Bytes;

constexpr uint64_t kMaxPixels = 4u * 1000 * 1000; // larger outputs are not decoded (as in the fuzz target)

// Everything a decode shows: its rows, its messages and how it ended.
struct Outcome {
  std::vector<uint8_t> samples; // every delivered row, top first
  std::vector<int> messages;    // codes of warnings and traces, in order
  int fatal = -1;               // code of the fatal error, or -1

  bool operator==(const Outcome&) const = default;
};

Outcome decode(const Bytes& data, uint8_t options) {
  testsupport::TestDecoder decoder(data);
  Outcome outcome;
  try {
    codec::readHeader(decoder.get(), true);
    fuzzsupport::applyPixelOptions(decoder.get(), options);
    codec::startDecompress(decoder.get());
    if (uint64_t(decoder->outputWidth) * decoder->outputHeight <= kMaxPixels) {
      std::vector<uint8_t> row(size_t(decoder->outputWidth) * size_t(decoder->outputComponents));
      while (decoder->outputScanline < decoder->outputHeight) {
        codec::SampleRow pointer = row.data();
        if (codec::readScanlines(decoder.get(), &pointer, 1) == 0) break;
        outcome.samples.insert(outcome.samples.end(), row.begin(), row.end());
      }
      codec::finishDecompress(decoder.get());
    }
  } catch (const testsupport::CodecError& error) {
    outcome.fatal = error.code;
  }
  for (const testsupport::RecordedMessage& m : decoder.errors.messages) outcome.messages.push_back(m.code);
  return outcome;
}

// The vector builds this processor runs.
std::vector<VectorBuild> vectorBuilds() {
  codec::limitVectorBuild(VectorBuild::Avx2);
  std::vector<VectorBuild> builds;
  for (VectorBuild b : {VectorBuild::Sse2, VectorBuild::Avx2})
    if (codec::vectorBuild() >= b) builds.push_back(b);
  return builds;
}

// Decodes with the portable code and with every vector build; all must agree.
void expectSameEverywhere(const Bytes& data, uint8_t options, const std::string& name) {
  codec::limitVectorBuild(VectorBuild::Portable);
  const Outcome portable = decode(data, options);
  for (VectorBuild build : vectorBuilds()) {
    codec::limitVectorBuild(build);
    EXPECT_TRUE(decode(data, options) == portable) << name << " options " << int(options) << " build " << int(build);
  }
  codec::limitVectorBuild(VectorBuild::Avx2);
}

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(dir + "/" + e->d_name);
    closedir(d);
  }
  return names;
}

TEST(VectorBuilds, EveryFixtureDecodesAlikeWithEveryOutputPath) {
  if (vectorBuilds().empty()) GTEST_SKIP() << "no vector build on this processor";
  // Full size (chroma enlarged by the inverse DCT), merged upsampling, grey
  // output, a reduced size, and full size without smoothing.
  constexpr uint8_t kOptions[] = {7, 7 | 8, 7 | 32, 3, 7 | 16};
  for (const std::string& name : testsupport::fixtureNames())
    for (uint8_t options : kOptions) expectSameEverywhere(testsupport::readFixture(name), options, name);
}

TEST(VectorBuilds, FuzzCorpusDecodesAlike) {
  if (vectorBuilds().empty()) GTEST_SKIP() << "no vector build on this processor";
  const std::vector<std::string> files = filesIn(QK_FUZZ_CORPUS "/pixels");
  ASSERT_FALSE(files.empty());
  for (const std::string& path : files) {
    const Bytes input = testsupport::readFileBytes(path);
    if (input.empty()) continue;
    expectSameEverywhere(Bytes(input.begin() + 1, input.end()), input[0], path);
  }
}

} // namespace
