// SPDX-License-Identifier: MIT
// Lossless rotation by 90 degrees of 24-megapixel 4:2:0 photo-like images
// made by ffmpeg at start (a smooth one, and a grainy one with coefficients
// as dense as a photo's), against stb_image's decode: `quiltkit-cli rotate`
// and `stb_to_ppm` as whole processes, the rotation at most 0.6 of the decode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/photo_bench.h"
#include "transform/drivers.h"

namespace {

using benchsupport::fastestProcess;

constexpr int kWidth = 6000, kHeight = 4000; // 24 megapixels
constexpr double kTarget = 0.6;              // rotate 90 / stb decode, whole processes

struct TestImage {
  const char* name; // label
  bool grain;       // unblurred grain at a higher quality: dense coefficients
  std::string path; // made at start
};

std::vector<TestImage> gImages = {{"4:2:0", false, ""}, {"420 grain", true, ""}};
std::string gDir;

bool makeImage(TestImage& image) {
  image.path = gDir + "/photo-420" + (image.grain ? "-grain" : "") + ".jpg";
  return benchsupport::makePhoto(kWidth, kHeight, image.grain ? "" : "gblur=sigma=0.6", "yuvj420p", image.grain ? 2 : 3,
                                 image.path);
}

void rotate(const TestImage& image) {
  std::string out = gDir + "/out.jpg";
  transform::TransformSpec spec;
  spec.kind = transform::TransformRot90;
  if (!transform::transformJpegFile(image.path.c_str(), out.c_str(), spec, "",
                                    transform::WriteOptions{.coding = transform::CodingMethod::Same}))
    std::abort();
}

void BM_Rotate90(benchmark::State& state) {
  for (auto _ : state) rotate(gImages[state.range(0)]);
  state.SetLabel(gImages[state.range(0)].name);
}
BENCHMARK(BM_Rotate90)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(2);

bool summary() {
  bool met = true;
  std::printf("\n%-10s %16s %16s %6s %8s\n", "image", "stb_to_ppm (ms)", "cli rotate 90", "ratio", "verdict");
  for (const TestImage& image : gImages) {
    double stb = fastestProcess({STB_TO_PPM, image.path, gDir + "/stb.ppm"});
    double turned = fastestProcess({QK_CLI, "rotate", image.path, gDir + "/out.jpg", "90"});
    bool ok = turned / stb <= kTarget;
    met = met && ok;
    std::printf("%-10s %16.1f %16.1f %6.2f %8s\n", image.name, stb * 1e3, turned * 1e3, turned / stb,
                ok ? "met" : "MISSED");
  }
  std::printf("target: rotate 90 <= %.2f of stb_image's decode, processor time of whole processes\n", kTarget);
  return met;
}

} // namespace

int main(int argc, char** argv) {
  const auto prepare = [](const std::string& dir) {
    gDir = dir;
    return std::all_of(gImages.begin(), gImages.end(), makeImage);
  };
  return benchsupport::runPhotoBenchmarks(argc, argv, "bench-rotate", prepare, summary);
}
