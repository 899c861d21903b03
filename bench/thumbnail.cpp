// SPDX-License-Identifier: MIT
// Making an Exif thumbnail (at most 160 x 160) of a 24-megapixel 4:2:0
// photo-like image made by ffmpeg at start: decoding at the 1/8 DCT scale,
// the area reduction and the pixel encoder together should take at most 0.15
// of stb_image's full decode of the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb/stb_image.h> // stb_image, an outside decoder, built once in support/stb_image_impl.cpp

#include "support/photo_bench.h"
#include "transform/thumbnail.h"

namespace {

using benchsupport::fastestSeconds;

constexpr int kWidth = 6000, kHeight = 4000; // 24 megapixels
constexpr double kTarget = 0.15;             // thumbnail / stb decode

std::vector<uint8_t> gImage; // the photo's bytes

void stbDecode() {
  int w, h, n;
  unsigned char* pixels = stbi_load_from_memory(gImage.data(), int(gImage.size()), &w, &h, &n, 0);
  if (pixels == nullptr) std::abort();
  benchmark::DoNotOptimize(pixels);
  stbi_image_free(pixels);
}

size_t thumbnail() {
  const std::vector<uint8_t> out = transform::makeThumbnail(gImage.data(), gImage.size());
  if (out.empty()) std::abort();
  return out.size();
}

void BM_StbDecode(benchmark::State& state) {
  for (auto _ : state) stbDecode();
}
void BM_MakeThumbnail(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(thumbnail());
}
BENCHMARK(BM_StbDecode)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MakeThumbnail)->Unit(benchmark::kMillisecond)->Iterations(2);

bool summary() {
  const double stb = fastestSeconds(stbDecode);
  size_t bytes = 0;
  const double ours = fastestSeconds([&] { bytes = thumbnail(); });
  const bool met = ours / stb <= kTarget;
  std::printf("\nstb_image decode %.1f cpu ms, thumbnail %.1f cpu ms (%zu bytes), ratio %.3f: %s (target <= %.2f)\n",
              stb * 1e3, ours * 1e3, bytes, ours / stb, met ? "met" : "MISSED", kTarget);
  return met;
}

} // namespace

int main(int argc, char** argv) {
  const auto prepare = [](const std::string& dir) {
    const std::string path = dir + "/photo-420.jpg";
    if (!benchsupport::makePhoto(kWidth, kHeight, "gblur=sigma=0.6", "yuvj420p", 3, path)) return false;
    std::ifstream in(path, std::ios::binary);
    gImage.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !gImage.empty();
  };
  return benchsupport::runPhotoBenchmarks(argc, argv, "bench-thumbnail", prepare, summary);
}
