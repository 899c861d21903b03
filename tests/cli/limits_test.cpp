// SPDX-License-Identifier: MIT
// Limits that keep a run bounded: a file with more scans than kMaxScans is
// refused with a clear message by every reader, while info, which reads the
// headers only unless --check, still describes it; an Exif thumbnail that
// declares far more pixels than its bytes can hold is never decoded (its
// declared size would be allocated first). Memory is judged by the
// processes' peak, never by time.
#include <gtest/gtest.h>

#include "codec/decoder/decompress_session.h"
#include "support/cli_runner.h"
#include "support/exif_writer.h"
#include "support/jpeg_writer.h"
#include "support/synthetic_jpeg.h"
#include "support/test_files.h"

namespace {

using namespace testsupport;
using Bytes = std::vector<uint8_t>;

constexpr long kBoundedKilobytes = 200 * 1024; // far below what a decoded 20000 x 20000 thumbnail takes

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A progressive 16x16 grey file with `scans` scans: the DC scan, then the
// first AC band sent again and again.
Bytes manyScans(int scans) {
  WriteOptions options;
  options.sofMarker = 0xC2;
  options.scans.push_back({{0}, 0, 0, 0, 0});
  while (int(options.scans.size()) < scans) options.scans.push_back({{0}, 1, 1, 0, 0});
  return writeCoefImage(randomCoefImage(8, 16, 16, false, 7), options);
}

TEST(Limits, TooManyScansRefusedButDescribed) {
  ScratchDir dir;
  const std::string many = dir.path("many.jpg"), out = dir.path("out.jpg");
  writeFileBytes(many, manyScans(codec::kMaxScans + 1));
  const std::string refusal = "Too many scans: more than " + std::to_string(codec::kMaxScans);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"info", many, "--check"},
                                                                                    {"rotate", many, out, "90"},
                                                                                    {"transcode", many, out},
                                                                                    {"crop", many, out, "8x8"},
                                                                                    {"decode", many, out + ".ppm"}}) {
    SCOPED_TRACE(args[0]);
    const CliResult r = runCli(args);
    EXPECT_EQ(r.exitCode, 1) << r.standardErr;
    EXPECT_TRUE(contains(r.standardErr, refusal)) << r.standardErr;
  }
  const CliResult r = runCli({"info", many});
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_TRUE(contains(r.standardOut, "scans:            " + std::to_string(codec::kMaxScans + 1))) << r.standardOut;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"many.jpg"});
}

TEST(Limits, InfoReadsHeadersOnlyUnlessChecking) {
  ScratchDir dir;
  const std::string file = dir.path("scans.jpg");
  writeFileBytes(file, manyScans(20000));
  const CliResult r = runCli({"info", file, "--json"});
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_TRUE(contains(r.standardOut, "\"scans\":20000")) << r.standardOut;
  EXPECT_TRUE(r.standardErr.empty()) << "no scan data read: " << r.standardErr;
}

// An 8 KB file whose Exif thumbnail declares 20000 x 20000 pixels: info
// names the lie, and a turn leaves the thumbnail out without decoding it.
TEST(Limits, LyingThumbnailIsNeverDecoded) {
  ScratchDir dir;
  Bytes thumbnail = flatGrayJpeg(16, 16);
  for (size_t i = 0; i + 8 < thumbnail.size(); ++i) {
    if (thumbnail[i] == 0xFF && thumbnail[i + 1] == 0xC0) {
      thumbnail[i + 5] = thumbnail[i + 7] = 20000 >> 8; // height, width
      thumbnail[i + 6] = thumbnail[i + 8] = 20000 & 0xFF;
      break;
    }
  }
  ExifSpec spec;
  spec.orientation = 6;
  spec.thumbnail = thumbnail;
  const std::string photo = dir.path("photo.jpg"), out = dir.path("out.jpg");
  writeFileBytes(photo, insertApp1(readFixture("ff420_100x75_q2.jpg"), makeExif(spec)));
  CliResult r = runCli({"info", photo});
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_TRUE(contains(r.standardOut, "declares 20000x20000 pixels")) << r.standardOut;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"orient", photo, out}, {"rotate", photo, out, "90"}}) {
    SCOPED_TRACE(args[0]);
    r = runCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.standardErr;
    EXPECT_TRUE(contains(r.standardErr, "Exif thumbnail left out")) << r.standardErr;
    EXPECT_LT(r.peakKilobytes, kBoundedKilobytes);
    const std::vector<Bytes> payloads = exifPayloads(readFileBytes(out));
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_LT(payloads[0].size(), thumbnail.size() + 64) << "the thumbnail is gone from the output";
    std::remove(out.c_str());
  }
}

} // namespace
