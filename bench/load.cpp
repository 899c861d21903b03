// SPDX-License-Identifier: MIT
// Opening a photo: the bitmap loader against stb_image's decode of the same
// file in the same run, on 24-megapixel photo-like images made at start (a
// 4:2:0 baseline file by ffmpeg, a 4:4:4 progressive one transcoded from
// ffmpeg's 4:4:4 file); and `quiltkit-cli decode` to BMP and to PPM as whole
// processes against stb_to_ppm. Targets: loader and decode command at most
// 1.0 x stb_image, loader peak memory at most 1.3 x the bitmap it returns.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb/stb_image.h> // stb_image, an outside decoder, built once in support/stb_image_impl.cpp
#pragma GCC diagnostic pop

#include "pixels/bitmap_loader.h"
#include "support/photo_bench.h"

namespace {

using benchsupport::fastestProcess;
using benchsupport::fastestSeconds;
using benchsupport::inChild;
using benchsupport::kRepeats;

constexpr int kWidth = 6000, kHeight = 4000; // 24 megapixels
constexpr double kSpeedTarget = 1.0;         // loader or decode command / stb_image
constexpr double kMemoryTarget = 1.3;        // loader peak memory / bitmap

struct TestImage {
  const char* name;   // label
  const char* format; // ffmpeg pixel format
  bool progressive;   // transcoded to a progressive file by quiltkit-cli
  std::string path;   // made at start
};

std::vector<TestImage> gImages = {{"420 base", "yuvj420p", false, ""}, {"444 prog", "yuvj444p", true, ""}};
std::string gDir;

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A photo-like picture: ffmpeg's test pattern with grain, so that the
// coefficients are as dense as a photo's.
bool makeImage(TestImage& image) {
  const std::string plain = gDir + "/" + image.format + ".jpg";
  image.path = image.progressive ? gDir + "/" + image.format + "-progressive.jpg" : plain;
  return benchsupport::makePhoto(kWidth, kHeight, "", image.format, 2, plain) &&
         (!image.progressive || run(std::string("'") + QK_CLI + "' transcode '" + plain + "' '" + image.path +
                                    "' --progressive --coding optimized"));
}

void stbDecode(const TestImage& image) {
  int w, h, n;
  unsigned char* pixels = stbi_load(image.path.c_str(), &w, &h, &n, 3);
  if (pixels == nullptr) std::abort();
  benchmark::DoNotOptimize(pixels);
  stbi_image_free(pixels);
}

size_t load(const TestImage& image) {
  int blockWidth = 0, blockHeight = 0;
  platform::GlobalHandle bitmap = pixels::LoadJpegBitmap(image.path.c_str(), &blockWidth, &blockHeight);
  if (bitmap == nullptr) std::abort();
  const size_t size = platform::globalSize(bitmap);
  platform::globalFree(bitmap);
  return size;
}

void BM_StbDecode(benchmark::State& state) {
  for (auto _ : state) stbDecode(gImages[size_t(state.range(0))]);
  state.SetLabel(gImages[size_t(state.range(0))].name);
}
void BM_LoadJpegBitmap(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(load(gImages[size_t(state.range(0))]));
  state.SetLabel(gImages[size_t(state.range(0))].name);
}
BENCHMARK(BM_StbDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadJpegBitmap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// Loader peak memory over the bitmap, per image, measured before anything
// else has run in this process (a child inherits the parent's heap).
std::vector<double> gMemory;

void measureMemory() {
  const double idle = inChild([] { return 0; }).peak;
  for (const TestImage& image : gImages) {
    const double peak = inChild([&] {
                          load(image);
                          return 0;
                        }).peak;
    gMemory.push_back((peak - idle) / double(load(image)));
  }
}

bool summary() {
  bool met = true;
  std::printf("\n%-9s %9s %9s %6s %11s %9s %9s %6s %9s %6s %8s\n", "image", "stb (ms)", "loader", "ratio",
              "peak/bitmap", "stb->ppm", "cli ppm", "ratio", "cli bmp", "ratio", "verdict");
  for (size_t i = 0; i < gImages.size(); ++i) {
    const TestImage& image = gImages[i];
    const double stb = fastestSeconds([&] { stbDecode(image); });
    const double loader = fastestSeconds([&] { load(image); });
    const double memory = gMemory[i];
    const double stbPpm = fastestProcess({STB_TO_PPM, image.path, gDir + "/stb.ppm"});
    const double cliPpm = fastestProcess({QK_CLI, "decode", image.path, gDir + "/out.ppm"});
    const double cliBmp = fastestProcess({QK_CLI, "decode", image.path, gDir + "/out.bmp"});
    const bool ok = loader / stb <= kSpeedTarget && memory <= kMemoryTarget && cliPpm / stbPpm <= kSpeedTarget &&
                    cliBmp / stbPpm <= kSpeedTarget;
    met = met && ok;
    std::printf("%-9s %9.1f %9.1f %6.2f %11.2f %9.1f %9.1f %6.2f %9.1f %6.2f %8s\n", image.name, stb * 1e3,
                loader * 1e3, loader / stb, memory, stbPpm * 1e3, cliPpm * 1e3, cliPpm / stbPpm, cliBmp * 1e3,
                cliBmp / stbPpm, ok ? "met" : "MISSED");
  }
  std::printf(
      "targets: loader and decode command <= %.1f x stb_image (processor time, fastest of %d); "
      "loader peak <= %.1f x bitmap\n",
      kSpeedTarget, kRepeats, kMemoryTarget);
  return met;
}

} // namespace

int main(int argc, char** argv) {
  const auto prepare = [](const std::string& dir) {
    gDir = dir;
    const bool made = std::all_of(gImages.begin(), gImages.end(), makeImage);
    if (made) measureMemory(); // before anything else runs in this process
    return made;
  };
  return benchsupport::runPhotoBenchmarks(argc, argv, "bench-load", prepare, summary);
}
