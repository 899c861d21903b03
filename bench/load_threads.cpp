// SPDX-License-Identifier: MIT
// The desktop program's full-size load of a 100-megapixel photo (12288x8192,
// ffmpeg's grainy test pattern at -q:v 2, 4:2:0), as its load job runs it:
// the bitmap loader with one thread and with two, in turn, 9 rounds, and
// with one thread of the portable code (QUILTKIT_PORTABLE_CODE=1, in a child
// process: the choice is made once per process), which stands for the
// loader before its vector kernels and threads. Prints the medians of wall
// and processor time (user and system, all threads) and of the rounds'
// ratios; target: two threads take at most 0.6 of the portable one
// thread's wall time.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "pixels/bitmap_loader.h"
#include "support/photo_bench.h"

namespace {

constexpr int kWidth = 12288, kHeight = 8192; // 100.7 megapixels
constexpr int kRounds = 9;
constexpr double kTarget = 0.6;                  // two threads' wall time over the portable code's one thread
constexpr const char* kLoadOnce = "--load-once"; // the child's form: one load of FILE with one thread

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

// One load with one thread by the portable code, timed in a child process.
Usage portableLoad() {
  const std::string command =
      "QUILTKIT_PORTABLE_CODE=1 /proc/" + std::to_string(getpid()) + "/exe " + kLoadOnce + " '" + gPath + "'";
  std::FILE* child = popen(command.c_str(), "r");
  Usage usage{};
  if (child == nullptr || std::fscanf(child, "%lf %lf", &usage.wall, &usage.processor) != 2) std::abort();
  if (pclose(child) != 0) std::abort();
  return usage;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool summary() {
  std::vector<double> wall[3], processor[3], wallRatio, processorRatio, portableRatio;
  for (int round = 0; round < kRounds; ++round) {
    const Usage usage[3] = {load(1), load(2), portableLoad()};
    for (int form = 0; form < 3; ++form) {
      wall[form].push_back(usage[form].wall);
      processor[form].push_back(usage[form].processor);
    }
    wallRatio.push_back(usage[1].wall / usage[0].wall);
    processorRatio.push_back(usage[1].processor / usage[0].processor);
    portableRatio.push_back(usage[1].wall / usage[2].wall);
  }
  const double ratio = median(portableRatio);
  std::printf("\n100-megapixel full load, medians of %d rounds in turn (s):\n", kRounds);
  std::printf("  one thread:  wall %.3f  processor %.3f\n", median(wall[0]), median(processor[0]));
  std::printf("  two threads: wall %.3f  processor %.3f\n", median(wall[1]), median(processor[1]));
  std::printf("  portable code, one thread: wall %.3f  processor %.3f\n", median(wall[2]), median(processor[2]));
  std::printf("  two / one:   wall %.2f  processor %.2f\n", median(wallRatio), median(processorRatio));
  std::printf("  two / portable one: wall %.2f   (target: <= %.1f) %s\n", ratio, kTarget,
              ratio <= kTarget ? "met" : "MISSED");
  return ratio <= kTarget;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kLoadOnce) == 0) {
    gPath = argv[2];
    const Usage usage = load(1);
    std::printf("%.6f %.6f\n", usage.wall, usage.processor);
    return 0;
  }
  const auto prepare = [](const std::string& dir) {
    gPath = dir + "/photo100.jpg";
    return benchsupport::makePhoto(kWidth, kHeight, "", "yuvj420p", 2, gPath);
  };
  return benchsupport::runPhotoBenchmarks(argc, argv, "bench-load-threads", prepare, summary);
}
