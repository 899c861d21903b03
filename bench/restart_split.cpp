// SPDX-License-Identifier: MIT
// Whole-image coefficient reads of a file with restart markers, with one
// thread and with two (the scan's decoding split at the marker nearest its
// middle): a 14.7-megapixel (5120x2880) 4:2:0 photo-like image made by
// ffmpeg (its grainy test pattern at -q:v 2), rewritten by our encoder with
// a restart marker after every MCU row, read from the file. The summary
// runs the two in turn, 9 rounds, and gives the medians of wall time and of
// the process's processor time, and two threads over one.
//
//   bench_restart_split [benchmark options]   the benchmarks and the summary
//   bench_restart_split --write FILE          only writes the file, for outside timing
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/common/error_manager.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_session.h"
#include "support/photo_bench.h"

namespace {

constexpr int kWidth = 5120, kHeight = 2880;
constexpr int kRounds = 9;
constexpr int kRowsPerRestart = 1; // MCU rows per restart interval

std::string gFile; // the restart-marked file of this run

[[noreturn]] void throwingErrorExit(codec::SessionCommon* session) {
  char text[codec::kMsgBufferSize];
  session->errorManager->formatMessage(session, text);
  throw std::runtime_error(text);
}

bool writeRestartFile(const std::string& path) {
  const std::string photo = path + ".photo.jpg";
  const bool ok = benchsupport::makePhoto(kWidth, kHeight, "", "yuvj420p", 2, photo) &&
                  benchsupport::rewriteJpeg(
                      photo, path, [](codec::CompressSession* encoder) { encoder->restartInRows = kRowsPerRestart; });
  std::remove(photo.c_str());
  return ok;
}

// One whole-image read of the file with `threads` threads.
void readFile(int threads) {
  codec::ErrorManager errors{};
  codec::initErrorManager(&errors);
  errors.errorExit = throwingErrorExit;
  codec::DecompressSession session{};
  session.errorManager = &errors;
  std::FILE* file = std::fopen(gFile.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot open " + gFile);
  codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
  codec::stdioSource(&session, file);
  codec::readHeader(&session, true);
  session.threads = threads;
  benchmark::DoNotOptimize(codec::readCoefficients(&session));
  codec::finishDecompress(&session);
  codec::decompressDestroy(&session);
  std::fclose(file);
}

double seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_ReadRestartMarked(benchmark::State& state) {
  const int threads = int(state.range(0));
  const double processorStart = seconds(CLOCK_PROCESS_CPUTIME_ID);
  for (auto _ : state) readFile(threads);
  state.counters["process_cpu_ms"] =
      benchmark::Counter((seconds(CLOCK_PROCESS_CPUTIME_ID) - processorStart) * 1e3 / double(state.iterations()));
}
BENCHMARK(BM_ReadRestartMarked)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool summary() {
  std::vector<double> wall[2], processor[2], ratio;
  for (int round = 0; round < kRounds; round++) {
    for (int t = 0; t < 2; t++) {
      const double wallStart = seconds(CLOCK_MONOTONIC), processorStart = seconds(CLOCK_PROCESS_CPUTIME_ID);
      readFile(t + 1);
      wall[t].push_back(seconds(CLOCK_MONOTONIC) - wallStart);
      processor[t].push_back(seconds(CLOCK_PROCESS_CPUTIME_ID) - processorStart);
    }
    ratio.push_back(wall[1].back() / wall[0].back());
  }
  std::printf("whole-image read, 5120x2880 4:2:0, a restart marker every MCU row, medians of %d rounds:\n", kRounds);
  for (int t = 0; t < 2; t++)
    std::printf("  %d thread%s: wall %.1f ms, processor %.1f ms\n", t + 1, t == 0 ? "" : "s", median(wall[t]) * 1e3,
                median(processor[t]) * 1e3);
  std::printf("  two threads / one, wall time: %.2f (median of the rounds' ratios)\n", median(ratio));
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return writeRestartFile(argv[2]) ? 0 : 1;
  return benchsupport::runPhotoBenchmarks(
      argc, argv, "restart-split",
      [](const std::string& dir) {
        gFile = dir + "/restart_marked.jpg";
        return writeRestartFile(gFile);
      },
      summary);
}
