// SPDX-License-Identifier: MIT
// Whole-image lossless crop against a full pixel decode by stb_image, on
// 24-megapixel photo-like images made by ffmpeg at start (smooth ones, and
// grainy ones with coefficients as dense as a photo's). The summary runs
// both paths of the crop driver, streaming (row by row) and whole-image, and
// stb_image's decode as whole processes of this program, in turn, and
// quotes medians: on the 4:2:0 images the streaming crop with standard
// tables should take at most 0.3 of stb_image's decode time, with optimized
// tables (the file read twice) at most 0.4, with arithmetic coding at most
// 0.9, each in at most 16 MB of peak memory; the 4:4:4 figures are shown
// for information.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb/stb_image.h> // stb_image, an outside decoder, built once in support/stb_image_impl.cpp

#include "support/photo_bench.h"
#include "transform/drivers.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000; // 24 megapixels
constexpr double kStandardTarget = 0.3;      // streaming crop with standard tables / stb decode
constexpr double kOptimizedTarget = 0.4;     // streaming crop with optimized tables / stb decode
constexpr double kArithmeticTarget = 0.9;    // streaming crop with arithmetic coding / stb decode
constexpr double kPeakTarget = 16e6;         // peak memory of the streaming crop, bytes
constexpr double kMegabyte = 1e6;
const char* const kChild = "--child"; // argv[1] of this program run as one measured process

struct TestImage {
  const char* name;   // label
  const char* format; // ffmpeg pixel format
  int chromaShift;    // log2 of the horizontal and vertical chroma subsampling
  bool grain;         // unblurred grain at a higher quality: dense coefficients
  std::string path;   // made at start
};

std::vector<TestImage> gImages = {{"4:2:0", "yuvj420p", 1, false, ""},
                                  {"4:4:4", "yuvj444p", 0, false, ""},
                                  {"420 grain", "yuvj420p", 1, true, ""},
                                  {"444 grain", "yuvj444p", 0, true, ""}};
std::string gDir;

// A photo-like picture: test pattern with grain, blurred a little unless grainy.
bool makeImage(TestImage& image) {
  image.path = gDir + "/photo-" + (image.chromaShift ? "420" : "444") + (image.grain ? "-grain" : "") + ".jpg";
  return benchsupport::makePhoto(kWidth, kHeight, image.grain ? "" : "gblur=sigma=0.6", image.format,
                                 image.grain ? 2 : 3, image.path);
}

void stbDecode(const TestImage& image) {
  int w, h, n;
  unsigned char* pixels = stbi_load(image.path.c_str(), &w, &h, &n, 0);
  if (pixels == nullptr) std::abort();
  benchmark::DoNotOptimize(pixels);
  stbi_image_free(pixels);
}

int crop(const std::string& path, transform::CodingMethod coding, bool wholeImage) {
  std::string out = gDir + "/out.jpg";
  transform::WriteOptions options;
  options.coding = coding;
  options.wholeImage = wholeImage;
  return transform::cropJpegFile(path.c_str(), out.c_str(), {0, 0, kWidth, kHeight}, "", options);
}

void crop(const TestImage& image, transform::CodingMethod coding, bool wholeImage = false) {
  if (crop(image.path, coding, wholeImage) != 1) std::abort();
}

void BM_StbDecode(benchmark::State& state) {
  for (auto _ : state) stbDecode(gImages[state.range(0)]);
  state.SetLabel(gImages[state.range(0)].name);
}
void BM_CropStandardTables(benchmark::State& state) {
  for (auto _ : state) crop(gImages[state.range(0)], transform::CodingMethod::Huffman);
  state.SetLabel(gImages[state.range(0)].name);
}
void BM_CropOptimizedTables(benchmark::State& state) {
  for (auto _ : state) crop(gImages[state.range(0)], transform::CodingMethod::Optimized);
  state.SetLabel(gImages[state.range(0)].name);
}
void BM_CropArithmetic(benchmark::State& state) {
  for (auto _ : state) crop(gImages[state.range(0)], transform::CodingMethod::Arithmetic);
  state.SetLabel(gImages[state.range(0)].name);
}
void BM_CropWholeImageStandardTables(benchmark::State& state) {
  for (auto _ : state) crop(gImages[state.range(0)], transform::CodingMethod::Huffman, true);
  state.SetLabel(gImages[state.range(0)].name);
}
BENCHMARK(BM_StbDecode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CropStandardTables)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CropOptimizedTables)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CropArithmetic)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CropWholeImageStandardTables)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);

// Run as one measured process: "--child stb IN DIR" decodes with stb_image,
// "--child crop IN DIR CODING stream|whole" crops into DIR.
// Each writes its peak memory to DIR/peak.
int runChild(int argc, char** argv) {
  const std::string kind = argc > 4 ? argv[2] : "";
  if (kind == "stb" && argc == 5) {
    TestImage image{"", "", 0, false, argv[3]};
    stbDecode(image);
    benchsupport::writeOwnPeak(std::string(argv[4]) + "/peak");
    return 0;
  }
  if (kind != "crop" || argc != 7) return 2;
  gDir = argv[4];
  const int result = crop(argv[3], transform::CodingMethod(std::atoi(argv[5])), std::string(argv[6]) == "whole");
  benchsupport::writeOwnPeak(gDir + "/peak");
  return result == 1 ? 0 : 1;
}

struct Coding {
  const char* name;               // label
  transform::CodingMethod method; // how the crop is coded
  double target;                  // streaming crop / stb decode
};

constexpr Coding kCodings[] = {{"standard", transform::CodingMethod::Huffman, kStandardTarget},
                               {"optimized", transform::CodingMethod::Optimized, kOptimizedTarget},
                               {"arithmetic", transform::CodingMethod::Arithmetic, kArithmeticTarget}};

const std::string gSelf = "/proc/self/exe"; // this program, run again as a measured process

bool summary() {
  bool met = true;
  std::printf("\nwhole processes, medians of %d runs in turn; cpu ms (ratio to stb_image's decode), peak MB\n",
              benchsupport::kRepeats);
  std::printf("%-9s %-10s %8s %18s %8s %18s %8s %8s\n", "image", "coding", "stb", "streaming", "peak", "whole-image",
              "peak", "verdict");
  for (const TestImage& image : gImages) {
    for (const Coding& coding : kCodings) {
      const std::string method = std::to_string(int(coding.method));
      const std::vector<benchsupport::ChildUsage> runs =
          benchsupport::medianProcesses({{gSelf, kChild, "stb", image.path, gDir},
                                         {gSelf, kChild, "crop", image.path, gDir, method, "stream"},
                                         {gSelf, kChild, "crop", image.path, gDir, method, "whole"}},
                                        gDir + "/peak");
      const double stb = runs[0].seconds, streaming = runs[1].seconds, whole = runs[2].seconds;
      const bool ok = streaming / stb <= coding.target && runs[1].peak <= kPeakTarget;
      const bool judged = image.chromaShift == 1; // the targets are set on 4:2:0 photos
      if (judged) met = met && ok;
      std::printf("%-9s %-10s %8.1f %10.1f (%5.2f) %8.1f %10.1f (%5.2f) %8.1f %8s\n", image.name, coding.name,
                  stb * 1e3, streaming * 1e3, streaming / stb, runs[1].peak / kMegabyte, whole * 1e3, whole / stb,
                  runs[2].peak / kMegabyte,
                  !judged ? "(info)"
                  : ok    ? "met"
                          : "MISSED");
    }
  }
  std::printf(
      "targets (4:2:0): streaming crop <= %.2f (standard), %.2f (optimized), %.2f (arithmetic) of "
      "stb_image's decode, peak <= %.0f MB\n",
      kStandardTarget, kOptimizedTarget, kArithmeticTarget, kPeakTarget / kMegabyte);
  return met;
}

} // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == kChild) return runChild(argc, argv);
  const auto prepare = [](const std::string& dir) {
    gDir = dir;
    return std::all_of(gImages.begin(), gImages.end(), makeImage);
  };
  return benchsupport::runPhotoBenchmarks(argc, argv, "bench-crop", prepare, summary);
}
