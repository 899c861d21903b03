// SPDX-License-Identifier: MIT
// quiltkit-cli decode: output formats, scaling, failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pixels/bitmap_loader.h"
#include "support/cli_runner.h"
#include "support/test_files.h"

namespace {

using testsupport::CliResult;
using testsupport::runCli;

// The loader's pixels of a file, top row first, R G B.
std::vector<uint8_t> loaderPixels(const std::string& path) {
  // The loader hands back a bitmap laid out as a 40-byte bitmap info header followed by the
  // pixels, so the width and height are read little-endian from bytes 4–5 and 8–9. Only their low
  // 16 bits are read.
  int bw = 0, bh = 0;
  platform::GlobalHandle bitmap = pixels::LoadJpegBitmap(path.c_str(), &bw, &bh);
  const auto* base = static_cast<const uint8_t*>(platform::globalLock(bitmap));
  const uint32_t w = base[4] | base[5] << 8, h = base[8] | base[9] << 8;
  // Rows are padded to a multiple of four bytes. For the 17-pixel-wide fixture, 51 bytes of colour
  // become a stride of 52.
  const long stride = pixels::bitmapStride(long(w), 24);
  std::vector<uint8_t> rgb;
  for (uint32_t y = 0; y < h; ++y) {
    // The bitmap stores its bottom row first, so output row y comes from stored row h-1-y. Each
    // pixel's B G R bytes are then reversed into R G B.
    const uint8_t* row = base + 40 + stride * long(h - 1 - y);
    for (uint32_t x = 0; x < w; ++x) rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
  }
  platform::globalUnlock(bitmap);
  platform::globalFree(bitmap);
  return rgb;
}

// Takes at most n bytes, so a file shorter than the expected header gives a shorter string. The
// comparison then fails instead of reading past the end.
std::string header(const std::vector<uint8_t>& bytes, size_t n) {
  return std::string(bytes.begin(), bytes.begin() + long(std::min(n, bytes.size())));
}

TEST(DecodeCli, WritesEachFormat) {
  const std::string in = testsupport::fixturePath("ff420_17x17_q5.jpg");

  const std::string ppm = testsupport::tempPath(".ppm");
  ASSERT_EQ(runCli({"decode", in, ppm}).exitCode, 0);
  const std::vector<uint8_t> ppmBytes = testsupport::readFileBytes(ppm);
  const std::string ppmHeader = "P6\n17 17\n255\n";
  ASSERT_EQ(header(ppmBytes, ppmHeader.size()), ppmHeader);
  // The PPM body must match the loader's decode byte for byte, so both decoding paths are held to
  // the same pixels.
  EXPECT_EQ(std::vector<uint8_t>(ppmBytes.begin() + long(ppmHeader.size()), ppmBytes.end()), loaderPixels(in));

  const std::string bmp = testsupport::tempPath(".bmp");
  ASSERT_EQ(runCli({"decode", in, bmp}).exitCode, 0);
  const std::vector<uint8_t> bmpBytes = testsupport::readFileBytes(bmp);
  ASSERT_EQ(header(bmpBytes, 2), "BM");
  // A 14-byte file header, a 40-byte info header and 17 rows of 52 bytes (51 padded to a multiple
  // of four).
  EXPECT_EQ(bmpBytes.size(), 14u + 40 + 52 * 17);
  EXPECT_EQ(bmpBytes[10], 54); // pixel data offset
  // The bottom row comes first, blue-green-red.
  const size_t lastRow = ppmHeader.size() + 16 * 17 * 3;
  // lastRow is the PPM offset of the bottom row: 16 rows × 17 pixels × 3 bytes past the header.
  // BMP byte 54 is that row's first blue, matching PPM +2; byte 56 is its red, matching PPM +0.
  EXPECT_EQ(bmpBytes[54], ppmBytes[lastRow + 2]);
  EXPECT_EQ(bmpBytes[56], ppmBytes[lastRow]);

  const std::string pgm = testsupport::tempPath(".pgm");
  ASSERT_EQ(runCli({"decode", testsupport::fixturePath("gray_17x17.jpg"), pgm}).exitCode, 0);
  const std::vector<uint8_t> pgmBytes = testsupport::readFileBytes(pgm);
  EXPECT_EQ(header(pgmBytes, 3), "P5\n");
  // One byte per grey pixel and no row padding: 289 bytes after the header.
  EXPECT_EQ(pgmBytes.size(), std::string("P5\n17 17\n255\n").size() + 17 * 17);

  const std::string greyBmp = testsupport::tempPath(".bmp");
  ASSERT_EQ(runCli({"decode", testsupport::fixturePath("gray_17x17.jpg"), greyBmp}).exitCode, 0);
  // A grey BMP carries a 256-entry palette of 4 bytes each, and its 17-byte rows are padded to 20.
  EXPECT_EQ(testsupport::readFileBytes(greyBmp).size(), 14u + 40 + 1024 + 20 * 17);
  for (const std::string& p : {ppm, bmp, pgm, greyBmp}) std::remove(p.c_str());
}

TEST(DecodeCli, ScaledDecode) {
  const std::string out = testsupport::tempPath(".ppm");
  ASSERT_EQ(runCli({"decode", testsupport::fixturePath("ff420_100x75_q2.jpg"), out, "--scale", "1/4"}).exitCode, 0);
  const std::vector<uint8_t> bytes = testsupport::readFileBytes(out);
  // 100×75 at 1/4 gives 25 × 19: the 18.75 rows are rounded up, not down.
  const std::string expected = "P6\n25 19\n255\n";
  EXPECT_EQ(header(bytes, expected.size()), expected);
  EXPECT_EQ(bytes.size(), expected.size() + 25 * 19 * 3);
  std::remove(out.c_str());
}

TEST(DecodeCli, Failures) {
  const std::string out = testsupport::tempPath(".ppm");
  // Exit 2 marks usage errors: OUT missing, an extension with no writer, and a zero scale.
  EXPECT_EQ(runCli({"decode", testsupport::fixturePath("ff420_17x17_q5.jpg")}).exitCode, 2);
  EXPECT_EQ(runCli({"decode", testsupport::fixturePath("ff420_17x17_q5.jpg"), "x.png"}).exitCode, 2);
  EXPECT_EQ(runCli({"decode", testsupport::fixturePath("ff420_17x17_q5.jpg"), out, "--scale", "0/4"}).exitCode, 2);
  // An input that cannot be opened is a run failure, not a usage error, so the exit is 1.
  const CliResult missing = runCli({"decode", "/no/such/file.jpg", out});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.standardErr.find("quiltkit-cli decode: cannot open /no/such/file.jpg: No such file or directory"),
            std::string::npos)
      << missing.standardErr;
}

// --threads, anywhere after the command: the same bytes with one thread or
// two; a count that is not 1..64 is a usage error.
TEST(DecodeCli, ThreadsOption) {
  const std::string in = testsupport::fixturePath("ff420_1920x1080_photo.jpg");
  const std::string one = testsupport::tempPath(".ppm"), two = testsupport::tempPath(".ppm");
  // The option is placed before the operands here and after them on the next run, to show either
  // position is accepted.
  ASSERT_EQ(runCli({"decode", "--threads", "1", in, one}).exitCode, 0);
  ASSERT_EQ(runCli({"decode", in, two, "--threads", "2"}).exitCode, 0);
  EXPECT_EQ(testsupport::readFileBytes(two), testsupport::readFileBytes(one));
  std::remove(one.c_str());
  std::remove(two.c_str());
  // 0 and 65 fall just outside 1..64, and "two" is not a number.
  for (const char* bad : {"0", "65", "two"}) {
    const CliResult refused = runCli({"decode", in, one, "--threads", bad});
    EXPECT_EQ(refused.exitCode, 2) << bad;
    EXPECT_NE(refused.standardErr.find("quiltkit-cli decode: --threads needs a number from 1 to 64"), std::string::npos)
        << refused.standardErr;
  }
  // --threads as the last word has no value, which is also a usage error.
  EXPECT_EQ(runCli({"decode", in, one, "--threads"}).exitCode, 2);
}

} // namespace
