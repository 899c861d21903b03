// SPDX-License-Identifier: MIT
// The JPEG-to-bitmap loader: bitmap layout, palette, block grid, failures,
// and every fixture's pixels against stb_image's and ffmpeg's.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb/stb_image.h> // stb_image, an outside decoder, built once in support/stb_image_impl.cpp

#include "codec/decoder/decompress_session.h"
#include "pixels/bitmap_load_job.h"
#include "pixels/bitmap_loader.h"
#include "support/cli_runner.h"
#include "support/codec_errors.h"
#include "support/jpeg_coefficients.h"
#include "support/jpeg_judges.h"
#include "support/jpeg_writer.h"
#include "support/pixel_measures.h"
#include "support/synthetic_jpeg.h"
#include "support/test_files.h"

namespace {

uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A loaded bitmap with its header fields and top-down pixels (R, G, B or grey).
struct Loaded {
  bool ok = false;
  int blockWidth = 0;
  int blockHeight = 0;
  size_t blockSize = 0; // bytes of the global block
  uint32_t headerSize = 0, width = 0, height = 0, imageSize = 0, compression = 0;
  uint16_t planes = 0, bits = 0;
  uint32_t stride = 0;
  std::vector<uint8_t> palette;    // 256 * 4 bytes for grey bitmaps
  std::vector<uint8_t> pixels;     // top-down, R G B or grey
  std::vector<uint8_t> rowPadding; // every padding byte of every row
};

// The header fields and top-down pixels of a bitmap, which is freed.
Loaded unpack(platform::GlobalHandle handle) {
  Loaded r;
  if (handle == nullptr) return r;
  r.ok = true;
  r.blockSize = platform::globalSize(handle);
  const auto* base = static_cast<const uint8_t*>(platform::globalLock(handle));
  r.headerSize = get32(base);
  r.width = get32(base + 4);
  r.height = get32(base + 8);
  r.planes = get16(base + 12);
  r.bits = get16(base + 14);
  r.compression = get32(base + 16);
  r.imageSize = get32(base + 20);
  r.stride = uint32_t(pixels::bitmapStride(long(r.width), r.bits));
  const uint8_t* pixels = base + 40;
  if (r.bits == 8) {
    r.palette.assign(pixels, pixels + 1024);
    pixels += 1024;
  }
  const int channels = r.bits / 8;
  for (uint32_t y = 0; y < r.height; ++y) {
    const uint8_t* row = pixels + size_t(r.stride) * (r.height - 1 - y);
    for (uint32_t x = 0; x < r.width; ++x)
      for (int c = channels - 1; c >= 0; --c) r.pixels.push_back(row[x * channels + (channels == 3 ? c : 0)]);
    r.rowPadding.insert(r.rowPadding.end(), row + r.width * channels, row + r.stride);
  }
  platform::globalUnlock(handle);
  platform::globalFree(handle);
  return r;
}

Loaded load(const std::string& path) {
  int blockWidth = 0, blockHeight = 0;
  Loaded r = unpack(pixels::LoadJpegBitmap(path.c_str(), &blockWidth, &blockHeight));
  r.blockWidth = blockWidth;
  r.blockHeight = blockHeight;
  return r;
}

struct Comparison {
  int maxDifference = 0;
  double psnr = 0; // dB; 99 for identical
};

Comparison compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Comparison c;
  if (a.size() != b.size() || a.empty()) return c;
  double squared = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const int d = std::abs(int(a[i]) - int(b[i]));
    c.maxDifference = std::max(c.maxDifference, d);
    squared += double(d) * d;
  }
  const double mse = squared / double(a.size());
  c.psnr = mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
  return c;
}

// Chroma subsampling of a file relative to its luminance (1 x 1 for grey and 4:4:4).
std::pair<int, int> chromaRatio(const std::vector<uint8_t>& file) {
  testsupport::ThrowingErrorManager errors;
  codec::DecompressSession session{};
  session.errorManager = &errors;
  codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
  codec::memorySource(&session, file.data(), file.size());
  codec::readHeader(&session, true);
  std::pair<int, int> ratio{1, 1};
  if (session.componentCount > 1)
    ratio = {session.components[0].hSampling / session.components[1].hSampling,
             session.components[0].vSampling / session.components[1].vSampling};
  codec::decompressDestroy(&session);
  return ratio;
}

uint8_t clampRound(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); }

// ffmpeg's decode as R, G, B (or grey): its own planes, chroma replicated,
// converted with the JFIF equations in double precision.
std::vector<uint8_t> ffmpegPixels(const std::string& path, int channels, std::pair<int, int> ratio, uint32_t w,
                                  uint32_t h) {
  const uint32_t rh = uint32_t(ratio.first), rv = uint32_t(ratio.second);
  const uint32_t cw = (w + rh - 1) / rh, ch = (h + rv - 1) / rv;
  std::vector<std::pair<uint32_t, uint32_t>> sizes = {{w, h}};
  if (channels == 3) sizes.insert(sizes.end(), {{cw, ch}, {cw, ch}});
  const std::vector<std::vector<uint8_t>> planes = testsupport::ffmpegPlanes(path, sizes);
  if (planes.size() != sizes.size()) return {};
  if (channels == 1) return planes[0];
  std::vector<uint8_t> rgb;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const double luma = planes[0][size_t(y) * w + x];
      const size_t c = (y / rv) * cw + x / rh;
      const double cb = planes[1][c] - 128.0, cr = planes[2][c] - 128.0;
      rgb.insert(rgb.end(), {clampRound(luma + 1.402 * cr), clampRound(luma - 0.344136286 * cb - 0.714136286 * cr),
                             clampRound(luma + 1.772 * cb)});
    }
  return rgb;
}

// Greyscale and 4:4:4 files must agree sample for sample up to inverse-DCT
// rounding (stb_image within 2). Subsampled chroma is enlarged differently by every decoder (here
// by the inverse DCT itself): on the photograph-like fixture the results stay
// within 40 dB; the small fixtures carry full-resolution colour noise and
// sharp colour edges in their chroma, where only a loose floor is meaningful
// (their decoding is checked exactly plane by plane in the decoder's tests).
TEST(BitmapLoader, FixturesAgreeWithOutsideDecoders) {
  const std::vector<std::string> names = testsupport::fixtureNames();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    const std::string path = testsupport::fixturePath(name);
    const std::vector<uint8_t> file = testsupport::readFileBytes(path);
    const Loaded ours = load(path);
    ASSERT_TRUE(ours.ok) << name;
    const int channels = ours.bits / 8;
    const std::pair<int, int> ratio = chromaRatio(file);
    const std::vector<uint8_t> ffmpeg = ffmpegPixels(path, channels, ratio, ours.width, ours.height);
    ASSERT_EQ(ffmpeg.size(), ours.pixels.size()) << name;
    const Comparison withFfmpeg = compare(ours.pixels, ffmpeg);
    int stbWidth = 0, stbHeight = 0, stbChannels = 0;
    stbi_uc* stbPixels =
        stbi_load_from_memory(file.data(), int(file.size()), &stbWidth, &stbHeight, &stbChannels, channels);
    ASSERT_NE(stbPixels, nullptr) << name;
    const std::vector<uint8_t> stb(stbPixels, stbPixels + size_t(stbWidth) * size_t(stbHeight) * size_t(channels));
    stbi_image_free(stbPixels);
    ASSERT_EQ(stb.size(), ours.pixels.size()) << name;
    const Comparison withStb = compare(ours.pixels, stb);
    std::printf("%-28s %dx%d  stb_image: max %3d psnr %6.2f   ffmpeg: max %3d psnr %6.2f\n", name.c_str(), ratio.first,
                ratio.second, withStb.maxDifference, withStb.psnr, withFfmpeg.maxDifference, withFfmpeg.psnr);
    if (ratio == std::pair<int, int>{1, 1}) {
      EXPECT_LE(withStb.maxDifference, 2) << name;
      // ffmpeg's planes themselves agree within 2 (decoder tests); a one-level
      // chroma difference grows by up to 1.772 in the colour conversion.
      EXPECT_LE(withFfmpeg.maxDifference, channels == 1 ? 2 : 3) << name;
    } else {
      const double floor = name.find("photo") != std::string::npos ? 40.0 : 18.0;
      EXPECT_GE(withStb.psnr, floor) << name;
      EXPECT_GE(withFfmpeg.psnr, floor) << name;
    }
  }
}

TEST(BitmapLoader, GreyBitmapLayout) {
  const Loaded grey = load(testsupport::fixturePath("gray_33x7_rst1.jpg"));
  ASSERT_TRUE(grey.ok);
  EXPECT_EQ(grey.headerSize, 40u);
  EXPECT_EQ(grey.width, 33u);
  EXPECT_EQ(grey.height, 7u);
  EXPECT_EQ(grey.planes, 1);
  EXPECT_EQ(grey.bits, 8);
  EXPECT_EQ(grey.compression, 0u);
  EXPECT_EQ(grey.stride, 36u);
  EXPECT_EQ(grey.imageSize, 36u * 7);
  EXPECT_EQ(grey.blockSize, 40u + 1024 + 36 * 7);
  EXPECT_EQ(grey.blockWidth, 8);
  EXPECT_EQ(grey.blockHeight, 8);
  for (int i = 0; i < 256; ++i) {
    const uint8_t* entry = &grey.palette[size_t(i) * 4];
    ASSERT_EQ(std::vector<int>(entry, entry + 4), (std::vector<int>{i, i, i, 0})) << "entry " << i;
  }
  for (uint8_t pad : grey.rowPadding) EXPECT_EQ(pad, 0);

  // Width a multiple of 4: no padding at all.
  const Loaded wide = load(testsupport::fixturePath("gray_100x75.jpg"));
  ASSERT_TRUE(wide.ok);
  EXPECT_EQ(wide.stride, 100u);
  EXPECT_TRUE(wide.rowPadding.empty());
}

TEST(BitmapLoader, ColourBitmapLayoutAndBlockGrid) {
  struct Case {
    const char* file;
    uint32_t width, height, stride;
    int blockWidth, blockHeight;
  };
  for (const Case c : {Case{"ff420_17x17_q5.jpg", 17, 17, 52, 16, 16}, Case{"stb444_33x7_q95.jpg", 33, 7, 100, 8, 8},
                       // ffmpeg doubles every vertical factor: 4:2:2 as 2x2/1x2, 4:4:4 as 1x2 throughout
                       Case{"ff422_33x7_q4.jpg", 33, 7, 100, 16, 16}, Case{"ff444_17x17_q2.jpg", 17, 17, 52, 8, 16},
                       Case{"h411_64x32.jpg", 64, 32, 192, 32, 8}}) {
    const Loaded r = load(testsupport::fixturePath(c.file));
    ASSERT_TRUE(r.ok) << c.file;
    EXPECT_EQ(r.bits, 24) << c.file;
    EXPECT_EQ(r.width, c.width) << c.file;
    EXPECT_EQ(r.height, c.height) << c.file;
    EXPECT_EQ(r.stride, c.stride) << c.file;
    EXPECT_EQ(r.imageSize, c.stride * c.height) << c.file;
    EXPECT_EQ(r.blockSize, 40u + c.stride * c.height) << c.file;
    EXPECT_EQ(r.blockWidth, c.blockWidth) << c.file;
    EXPECT_EQ(r.blockHeight, c.blockHeight) << c.file;
    for (uint8_t pad : r.rowPadding) EXPECT_EQ(pad, 0) << c.file;
  }
}

TEST(BitmapLoader, CreateBitmapBlockRoundsDepth) {
  struct Case {
    int bits, depth, entries;
  };
  for (const Case c : {Case{1, 1, 2}, Case{3, 4, 16}, Case{8, 8, 256}, Case{16, 24, 0}, Case{24, 24, 0}}) {
    platform::GlobalHandle h = pixels::createBitmapBlock(10, 3, c.bits);
    ASSERT_NE(h, nullptr);
    const auto* p = static_cast<const uint8_t*>(platform::globalLock(h));
    const long stride = pixels::bitmapStride(10, c.depth);
    EXPECT_EQ(get16(p + 14), c.depth);
    EXPECT_EQ(get32(p + 20), uint32_t(stride * 3));
    EXPECT_EQ(platform::globalSize(h), size_t(40 + c.entries * 4 + stride * 3));
    platform::globalUnlock(h);
    platform::globalFree(h);
  }
}

TEST(BitmapLoader, FailuresGiveNoBitmapAndSayWhy) {
  const testsupport::ScratchDir dir;
  std::filesystem::create_directory(dir.path("folder.jpg"));
  testsupport::writeFileBytes(dir.path("empty.jpg"), {});
  testsupport::writeFileBytes(dir.path("text.jpg"), {'h', 'e', 'l', 'l', 'o'});
  testsupport::writeFileBytes(dir.path("png.jpg"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  testsupport::writeFileBytes(dir.path("soi.jpg"), {0xFF, 0xD8});
  testsupport::writeFileBytes(dir.path("two.jpg"), testsupport::flatComponentsJpeg({1, 2}, {10, 20}));
  const struct {
    const char* name;
    const char* reason; // what the failure starts with
  } cases[] = {
      {"missing.jpg", "No such file or directory"},
      {"folder.jpg", "it is a folder"},
      {"empty.jpg", "the file is empty"},
      {"text.jpg", "not a JPEG file (it starts with 68 65 6C 6C, where a JPEG file starts with FF D8)"},
      {"png.jpg", "not a JPEG file (it starts with 89 50 4E 47: a PNG image)"},
      {"soi.jpg", ""}, // the decoder's own words, whatever they are
      {"two.jpg", "its colour space cannot be shown"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr(); // the decoder's messages
    const pixels::BitmapLoadResult result = pixels::loadBitmap(dir.path(c.name).c_str(), {});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.bitmap, nullptr) << c.name;
    EXPECT_FALSE(result.failure.empty()) << c.name;
    EXPECT_EQ(result.failure.substr(0, std::string(c.reason).size()), c.reason) << c.name;
  }
}

TEST(BitmapLoader, TruncatedFileIsShown) {
  std::vector<uint8_t> bytes = testsupport::readFixture("ff444_100x75_q10.jpg");
  bytes.resize(bytes.size() * 2 / 3);
  const std::string path = testing::TempDir() + "truncated.jpg";
  testsupport::writeFileBytes(path, bytes);
  const Loaded r = load(path);
  std::remove(path.c_str());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.width, 100u);
  EXPECT_EQ(r.height, 75u);
}

// A bitmap over the memory budget is refused before it is allocated, with
// "Image is too large"; a progressive file's arrays the same way.
TEST(BitmapLoader, ImagesOverTheMemoryBudgetAreRefused) {
  const std::string progressive = testing::TempDir() + "progressive.jpg";
  testsupport::CliResult made = testsupport::runCli(
      {"transcode", testsupport::fixturePath("ff420_1920x1080_photo.jpg"), progressive, "--progressive"});
  ASSERT_EQ(made.exitCode, 0) << made.standardErr;
  for (const std::string& path : {testsupport::fixturePath("ff420_1920x1080_photo.jpg"), progressive}) {
    SCOPED_TRACE(path);
    setenv("JPEGMEM", "2m", 1); // the 1920x1080 bitmap alone takes 6.2 MB
    int w = 0, h = 0;
    std::string failure;
    testing::internal::CaptureStderr();
    platform::GlobalHandle refused = pixels::LoadJpegBitmap(path.c_str(), &w, &h, nullptr, &failure);
    const std::string said = testing::internal::GetCapturedStderr();
    unsetenv("JPEGMEM");
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(failure.rfind("Image is too large: 1920x1080 pixels need", 0), 0u) << failure;
    EXPECT_NE(said.find("1920x1080 pixels need"), std::string::npos) << said;
    EXPECT_TRUE(load(path).ok) << "the default budget admits it";
  }
  std::remove(progressive.c_str());
}

// An 8x8 file in `dir` whose components (with the given identifiers) are flat at the given samples.
std::string flatFile(const testsupport::ScratchDir& dir, const std::vector<int>& ids, const std::vector<int>& samples,
                     const std::string& name) {
  const std::string path = dir.path(name);
  testsupport::writeFileBytes(path, testsupport::flatComponentsJpeg(ids, samples));
  return path;
}

TEST(BitmapLoader, FourComponentFilesUseTheInkFormula) {
  struct Case {
    std::vector<int> ids;
    std::vector<int> samples;
    std::vector<int> rgb; // expected bitmap pixel as red, green, blue
  };
  const std::vector<Case> cases = {
      {{'C', 'M', 'Y', 'K'}, {255, 128, 0, 255}, {255, 128, 0}},
      {{'C', 'M', 'Y', 'K'}, {255, 128, 0, 0}, {0, 0, 0}},
      {{'C', 'M', 'Y', 'K'}, {200, 100, 50, 128}, {200 * 128 / 255, 100 * 128 / 255, 50 * 128 / 255}},
      {{1, 2, 3, 4}, {128, 128, 128, 200}, {127 * 200 / 255, 127 * 200 / 255, 127 * 200 / 255}}, // YCCK
  };
  const testsupport::ScratchDir dir;
  for (const Case& c : cases) {
    const Loaded r = load(flatFile(dir, c.ids, c.samples, "four.jpg"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bits, 24);
    EXPECT_EQ(r.blockWidth, 8);
    for (size_t i = 0; i < r.pixels.size(); i += 3)
      ASSERT_EQ(std::vector<int>(r.pixels.begin() + long(i), r.pixels.begin() + long(i) + 3), c.rgb)
          << "pixel " << i / 3 << " of " << c.samples[0] << "," << c.samples[1] << "," << c.samples[2] << ","
          << c.samples[3];
  }
}

TEST(BitmapLoader, RefusedColourLayouts) {
  const testsupport::ScratchDir dir;
  int w = 0, h = 0;
  // Two components: the default output colour space is unknown.
  EXPECT_EQ(pixels::LoadJpegBitmap(flatFile(dir, {1, 2}, {10, 20}, "two.jpg").c_str(), &w, &h), nullptr);
  // Big-gamut RGB (identifiers r, g, b) cannot be delivered as RGB.
  EXPECT_EQ(pixels::LoadJpegBitmap(flatFile(dir, {'r', 'g', 'b'}, {10, 20, 30}, "rgb2.jpg").c_str(), &w, &h), nullptr);
  // Plain RGB identifiers are delivered unconverted.
  const Loaded rgb = load(flatFile(dir, {'R', 'G', 'B'}, {10, 20, 30}, "rgb.jpg"));
  ASSERT_TRUE(rgb.ok);
  EXPECT_EQ(std::vector<int>(rgb.pixels.begin(), rgb.pixels.begin() + 3), (std::vector<int>{10, 20, 30}));
}

TEST(BitmapLoader, FirstPaintScaleCoversTheFittedSize) {
  const struct {
    int width, height, roomWidth, roomHeight, scale;
  } cases[] = {
      {6000, 4000, 1280, 800, 4},  // fitted at 1/5
      {6000, 4000, 640, 400, 8},   // at 1/10
      {6000, 4000, 750, 2000, 8},  // at exactly 1/8
      {6000, 4000, 3000, 3000, 2}, // at exactly 1/2
      {6000, 4000, 3001, 2001, 1}, // just above 1/2: no scaled first bitmap
      {1000, 800, 1280, 800, 1},   // fits at 1:1
      {6000, 4000, 0, 0, 1},       // no room given: full size
      {90000, 60000, 100, 100, 8}, // the coarsest the decoder has
  };
  for (const auto& c : cases)
    EXPECT_EQ(pixels::firstPaintScale(c.width, c.height, c.roomWidth, c.roomHeight), c.scale)
        << c.width << "x" << c.height << " in " << c.roomWidth << "x" << c.roomHeight;
}

// A first bitmap is the photo at 1/2, 1/4 or 1/8, with the full image's size
// and block grid: ffmpeg's full decode, averaged down, agrees with it.
TEST(BitmapLoader, ScaledFirstBitmapsShowTheWholeImage) {
  const std::string path = testsupport::fixturePath("ff420_1920x1080_photo.jpg");
  const Loaded full = load(path);
  ASSERT_TRUE(full.ok);
  const std::vector<uint8_t> ffmpeg = ffmpegPixels(path, 3, {2, 2}, full.width, full.height);
  const struct {
    int roomWidth, roomHeight, scale;
  } cases[] = {{960, 540, 2}, {480, 270, 4}, {240, 135, 8}, {1000, 1000, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const pixels::BitmapLoadResult result = pixels::loadBitmap(path.c_str(), {c.roomWidth, c.roomHeight});
    EXPECT_EQ(result.scale, c.scale);
    EXPECT_EQ(result.imageWidth, 1920);
    EXPECT_EQ(result.imageHeight, 1080);
    EXPECT_EQ(result.blockWidth, 16);
    EXPECT_EQ(result.blockHeight, 16);
    EXPECT_TRUE(result.damage.empty() && result.failure.empty());
    const Loaded scaled = unpack(result.bitmap);
    ASSERT_TRUE(scaled.ok);
    EXPECT_EQ(scaled.width, uint32_t(1920 / c.scale));
    EXPECT_EQ(scaled.height, uint32_t((1080 + c.scale - 1) / c.scale));
    const std::vector<uint8_t> reduced =
        testsupport::areaReduce(ffmpeg, int(full.width), int(full.height), 3, int(scaled.width), int(scaled.height));
    EXPECT_GE(compare(scaled.pixels, reduced).psnr, 30.0);
  }
}

// Two threads (entropy decoding beside the pixel path) give the one-thread
// load's bitmap and result byte for byte: every fixture at full size, the
// photo at each first-paint scale, and a file cut short (its damage text too).
TEST(BitmapLoader, TwoThreadsLoadWhatOneLoads) {
  const std::string cut = testing::TempDir() + "cut_short.jpg";
  std::vector<uint8_t> bytes = testsupport::readFixture("ff420_1920x1080_photo.jpg");
  bytes.resize(bytes.size() / 2);
  testsupport::writeFileBytes(cut, bytes);
  struct Case {
    std::string path;
    int roomWidth, roomHeight;
  };
  std::vector<Case> cases;
  for (const std::string& name : testsupport::fixtureNames()) cases.push_back({testsupport::fixturePath(name), 0, 0});
  for (int room : {960, 480, 240}) cases.push_back({testsupport::fixturePath("ff420_1920x1080_photo.jpg"), room, room});
  cases.push_back({cut, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " in " + std::to_string(c.roomWidth));
    pixels::BitmapLoadRequest request{c.roomWidth, c.roomHeight};
    testing::internal::CaptureStderr();
    const pixels::BitmapLoadResult one = pixels::loadBitmap(c.path.c_str(), request);
    const std::string oneSaid = testing::internal::GetCapturedStderr();
    request.threads = 2;
    testing::internal::CaptureStderr();
    const pixels::BitmapLoadResult two = pixels::loadBitmap(c.path.c_str(), request);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), oneSaid);
    EXPECT_EQ(two.scale, one.scale);
    EXPECT_EQ(two.damage, one.damage);
    EXPECT_EQ(two.failure, one.failure);
    const Loaded oneBitmap = unpack(one.bitmap), twoBitmap = unpack(two.bitmap);
    ASSERT_TRUE(oneBitmap.ok && twoBitmap.ok);
    EXPECT_EQ(twoBitmap.width, oneBitmap.width);
    EXPECT_TRUE(twoBitmap.pixels == oneBitmap.pixels);
  }
  std::remove(cut.c_str());
  EXPECT_GE(pixels::loadThreads(), 1);
}

TEST(BitmapLoader, ACancelledLoadGivesNothingAndSaysNothing) {
  const std::atomic<bool> cancelled{true};
  pixels::BitmapLoadRequest request;
  request.cancel = &cancelled;
  for (const char* name : {"ff420_1920x1080_photo.jpg", "gray_100x75.jpg"}) {
    testing::internal::CaptureStderr();
    const pixels::BitmapLoadResult result = pixels::loadBitmap(testsupport::fixturePath(name).c_str(), request);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
    EXPECT_EQ(result.bitmap, nullptr) << name;
    EXPECT_TRUE(result.failure.empty()) << name;
  }
}

TEST(BitmapLoadJob, GivesTheFullBitmapOrIsCancelledByItsEnd) {
  const std::string path = testsupport::fixturePath("ff420_1920x1080_photo.jpg");
  std::atomic<int> reports{0};
  {
    pixels::BitmapLoadJob job(path, [&] { ++reports; });
    const pixels::BitmapLoadResult result = job.take();
    EXPECT_TRUE(job.finished());
    EXPECT_EQ(reports.load(), 1);
    EXPECT_EQ(result.scale, 1);
    EXPECT_EQ(unpack(result.bitmap).pixels, load(path).pixels);
  }
  {
    pixels::BitmapLoadJob dropped(path, [&] { ++reports; });
  } // cancelled at once, its thread joined
  EXPECT_LE(reports.load(), 2);
}

} // namespace
