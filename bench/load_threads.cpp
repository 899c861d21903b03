// SPDX-License-Identifier: MIT
// The desktop program's full-size load of a 100-megapixel photo (12288x8192,
// ffmpeg's grainy test pattern at -q:v 2, 4:2:0), as its load job runs it:
// the bitmap loader with one thread and with two, in turn, 9 rounds. Prints
// the medians of wall and processor time (user and system, all threads) and
// of the rounds' ratios; target: two threads take at most 0.6 of one
// thread's wall time.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "pixels/bitmap_loader.h"
#include "support/photo_bench.h"

namespace {

constexpr int kWidth = 12288, kHeight = 8192; // 100.7 megapixels
constexpr int kRounds = 9;
constexpr double kTarget = 0.6; // two threads' wall time over one thread's

std::string gPath;

struct Usage {
  double wall;      // seconds
  double processor; // user and system seconds of every thread
};

double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double wallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

Usage load(int threads) {
  pixels::BitmapLoadRequest request;
  request.threads = threads;
  const double wall = wallSeconds(), processor = processorSeconds();
  const pixels::BitmapLoadResult result = pixels::loadBitmap(gPath.c_str(), request);
  const Usage usage{wallSeconds() - wall, processorSeconds() - processor};
  if (result.bitmap == nullptr) std::abort();
  platform::globalFree(result.bitmap);
  return usage;
}

void BM_LoadBitmap(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(load(int(state.range(0))));
}
BENCHMARK(BM_LoadBitmap)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool summary() {
  std::vector<double> wall[2], processor[2], wallRatio, processorRatio;
  for (int round = 0; round < kRounds; ++round) {
    Usage usage[2];
    for (int t = 0; t < 2; ++t) {
      usage[t] = load(t + 1);
      wall[t].push_back(usage[t].wall);
      processor[t].push_back(usage[t].processor);
    }
    wallRatio.push_back(usage[1].wall / usage[0].wall);
    processorRatio.push_back(usage[1].processor / usage[0].processor);
  }
  const double ratio = median(wallRatio);
  std::printf("\n100-megapixel full load, medians of %d rounds in turn (s):\n", kRounds);
  std::printf("  one thread:  wall %.3f  processor %.3f\n", median(wall[0]), median(processor[0]));
  std::printf("  two threads: wall %.3f  processor %.3f\n", median(wall[1]), median(processor[1]));
  std::printf("  two / one:   wall %.2f  processor %.2f   (target: wall <= %.1f) %s\n", ratio, median(processorRatio),
              kTarget, ratio <= kTarget ? "met" : "MISSED");
  return ratio <= kTarget;
}

} // namespace

int main(int argc, char** argv) {
  const auto prepare = [](const std::string& dir) {
    gPath = dir + "/photo100.jpg";
    return benchsupport::makePhoto(kWidth, kHeight, "", "yuvj420p", 2, gPath);
  };
  return benchsupport::runPhotoBenchmarks(argc, argv, "bench-load-threads", prepare, summary);
}
