// Whole-image lossless crop against a full pixel decode by stb_image, on
// 24-megapixel photo-like images made by ffmpeg at start (smooth ones, and
// grainy ones with coefficients as dense as a photo's): the crop with
// standard tables should take at most 0.4 of stb_image's decode time, with
// optimized tables at most 0.55, with arithmetic coding at most 0.9, and peak
// memory at most 2.5 times the coefficient arrays.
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

using benchsupport::fastestSeconds;

constexpr int kWidth = 6000, kHeight = 4000; // 24 megapixels
constexpr double kStandardTarget = 0.4;      // crop with standard tables / stb decode
constexpr double kOptimizedTarget = 0.55;    // crop with optimized tables / stb decode
constexpr double kArithmeticTarget = 0.9;    // crop with arithmetic coding / stb decode
constexpr double kMemoryTarget = 2.5;        // peak memory / coefficient arrays
constexpr size_t kBlockBytes = 128;          // one coefficient block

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

size_t coefficientBytes(const TestImage& image) {
  size_t lumaBlocks = static_cast<size_t>((kWidth + 7) / 8) * ((kHeight + 7) / 8);
  int sub = 1 << image.chromaShift;
  size_t chromaBlocks = static_cast<size_t>((kWidth / sub + 7) / 8) * ((kHeight / sub + 7) / 8);
  return (lumaBlocks + 2 * chromaBlocks) * kBlockBytes;
}

void stbDecode(const TestImage& image) {
  int w, h, n;
  unsigned char* pixels = stbi_load(image.path.c_str(), &w, &h, &n, 0);
  if (pixels == nullptr) std::abort();
  benchmark::DoNotOptimize(pixels);
  stbi_image_free(pixels);
}

void crop(const TestImage& image, int coding) {
  std::string out = gDir + "/out.jpg";
  if (!transform::cropJpegFile(image.path.c_str(), out.c_str(), 0, 0, kWidth, kHeight, "", coding,
                               transform::CopyAll))
    std::abort();
}

void BM_StbDecode(benchmark::State& state) {
  for (auto _ : state) stbDecode(gImages[state.range(0)]);
  state.SetLabel(gImages[state.range(0)].name);
}
void BM_CropStandardTables(benchmark::State& state) {
  for (auto _ : state) crop(gImages[state.range(0)], transform::CodingHuffman);
  state.SetLabel(gImages[state.range(0)].name);
}
void BM_CropOptimizedTables(benchmark::State& state) {
  for (auto _ : state) crop(gImages[state.range(0)], transform::CodingOptimized);
  state.SetLabel(gImages[state.range(0)].name);
}
void BM_CropArithmetic(benchmark::State& state) {
  for (auto _ : state) crop(gImages[state.range(0)], transform::CodingArithmetic);
  state.SetLabel(gImages[state.range(0)].name);
}
BENCHMARK(BM_StbDecode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CropStandardTables)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CropOptimizedTables)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CropArithmetic)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);

// Peak resident memory of a child process that only runs the crop, less
// that of a child that does nothing.
double peakBytes(const TestImage* image) {
  return benchsupport::inChild([&] {
           if (image != nullptr) crop(*image, transform::CodingOptimized);
           return 0;
         }).peak;
}

bool summary() {
  bool met = true;
  double idle = peakBytes(nullptr);
  std::printf("\n%-9s %10s %10s %6s %10s %6s %10s %6s %12s %8s\n", "image", "stb (cpu ms)", "std", "ratio",
              "opt", "ratio", "arith", "ratio", "peak/arrays", "verdict");
  for (const TestImage& image : gImages) {
    double stb = fastestSeconds([&] { stbDecode(image); });
    double standard = fastestSeconds([&] { crop(image, transform::CodingHuffman); });
    double optimized = fastestSeconds([&] { crop(image, transform::CodingOptimized); });
    double arithmetic = fastestSeconds([&] { crop(image, transform::CodingArithmetic); });
    double memory = (peakBytes(&image) - idle) / static_cast<double>(coefficientBytes(image));
    bool ok = standard / stb <= kStandardTarget && optimized / stb <= kOptimizedTarget &&
              arithmetic / stb <= kArithmeticTarget && memory <= kMemoryTarget;
    met = met && ok;
    std::printf("%-9s %12.1f %10.1f %6.2f %10.1f %6.2f %10.1f %6.2f %12.2f %8s\n", image.name, stb * 1e3,
                standard * 1e3, standard / stb, optimized * 1e3, optimized / stb, arithmetic * 1e3, arithmetic / stb,
                memory, ok ? "met" : "MISSED");
  }
  std::printf("targets: standard <= %.2f, optimized <= %.2f, arithmetic <= %.2f of stb_image's decode; "
              "peak <= %.1f x arrays\n",
              kStandardTarget, kOptimizedTarget, kArithmeticTarget, kMemoryTarget);
  return met;
}

} // namespace

int main(int argc, char** argv) {
  const auto prepare = [](const std::string& dir) {
    gDir = dir;
    return std::all_of(gImages.begin(), gImages.end(), makeImage);
  };
  return benchsupport::runPhotoBenchmarks(argc, argv, "bench-crop", prepare, summary);
}
