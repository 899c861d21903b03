// SPDX-License-Identifier: MIT
// readCoefficients on a large 4:2:0 photo-like file: 24 megapixels, made by
// ffmpeg at start-up (kept in /tmp between runs).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"

namespace {

// Also used by the Mpixel/s counter, so it must match the size of the file ffmpeg makes.
constexpr int kWidth = 6000; // image size of the benchmark file
constexpr int kHeight = 4000;

struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Formats the library's message into a buffer of kMsgBufferSize and throws it as a FatalError, so
// a failure aborts the benchmark with the text attached.
[[noreturn]] void throwingErrorExit(codec::SessionCommon* session) {
  char text[codec::kMsgBufferSize];
  session->errorManager->formatMessage(session, text);
  throw FatalError(text);
}

// The benchmark file: ffmpeg's test pattern with grain, encoded by ffmpeg.
const std::vector<uint8_t>& benchmarkFile() {
  // Cached for the whole process; the file is named by its size, such as
  // /tmp/qk_bench_read_6000x4000.jpg, and kept between runs.
  static std::vector<uint8_t> bytes = [] {
    std::string path = "/tmp/qk_bench_read_" + std::to_string(kWidth) + "x" + std::to_string(kHeight) + ".jpg";
    std::ifstream probe(path, std::ios::binary);
    // Made only when the file cannot be opened; once ffmpeg writes it, the stream is opened again
    // on the new file.
    if (!probe) {
      std::string command =
          "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" + std::to_string(kWidth) + "x" +
          std::to_string(kHeight) + " -vf noise=alls=12:allf=u -frames:v 1 -pix_fmt yuvj420p -q:v 2 '" + path + "'";
      if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg failed to make the benchmark file");
      probe.open(path, std::ios::binary);
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(probe), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

void readAll(const std::vector<uint8_t>& bytes) {
  codec::ErrorManager errors;
  codec::initErrorManager(&errors);
  errors.errorExit = throwingErrorExit;
  codec::DecompressSession session{};
  session.errorManager = &errors;
  codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
  codec::memorySource(&session, bytes.data(), bytes.size());
  codec::readHeader(&session, true);
  // Only entropy decoding into coefficient blocks, with no inverse DCT or colour conversion; the
  // arrays are not read, and DoNotOptimize keeps the call from being dropped.
  codec::BlockArray* arrays = codec::readCoefficients(&session);
  benchmark::DoNotOptimize(arrays);
  codec::finishDecompress(&session);
  codec::decompressDestroy(&session);
}

void BM_ReadCoefficients420(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = benchmarkFile();
  for (auto _ : state) readAll(bytes);
  // Counts compressed file bytes, so this rate shows input consumed.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  // Each iteration adds 6000 × 4000 / 1e6 = 24 megapixels; kIsRate divides the total by the
  // elapsed time.
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}
// Runs for at least two seconds so the slow per-iteration decode still gives a steady mean.
BENCHMARK(BM_ReadCoefficients420)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
